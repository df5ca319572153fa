// The inspector's reports, one per command, written to a stream.
#pragma once

#include <cstdint>
#include <expected>
#include <ostream>
#include <span>
#include <string>

namespace inspector {

// Each returns an error (naming offset and field) when the image does not read that far.
std::expected<void, std::string> listSections(std::span<const std::uint8_t> image, std::ostream& out);
std::expected<void, std::string> listLibraries(std::span<const std::uint8_t> image, std::ostream& out);
std::expected<void, std::string> listDllCommands(std::span<const std::uint8_t> image, std::ostream& out);
std::expected<void, std::string> listFixups(std::span<const std::uint8_t> image, std::ostream& out);
std::expected<void, std::string> listForms(std::span<const std::uint8_t> image, std::ostream& out);
// What the runtime checks of an image before it runs it (image::checkProgram); only the binding
// of routine records to an executable's own routines is left to the loader.
std::expected<void, std::string> verify(std::span<const std::uint8_t> image);

} // namespace inspector
