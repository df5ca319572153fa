/*
 * Finds the launcher's own folder and loads a shared library only after checking its ELF headers
 * against this machine. loadCheckedLibrary opens the file once, runs checkSharedObject on that
 * descriptor, then hands the loader the same open file through /proc/self/fd. Module wraps the
 * resulting handle, can be moved, and looks up symbols. Failures come back as text naming the file
 * and, for header faults, the byte offset of the field at fault.
 */
#include "module_loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "unique_fd.h"

namespace platform {
namespace {

#if defined(__x86_64__)
constexpr unsigned char ownClass = ELFCLASS64;
constexpr Elf64_Half ownMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned char ownClass = ELFCLASS64;
constexpr Elf64_Half ownMachine = EM_AARCH64;
#else
#error "add this machine's ELF class and machine number"
#endif
// The byte order the compiler targets, so a big-endian build expects ELFDATA2MSB.
constexpr unsigned char ownData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

using Header = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;

// pread may return fewer bytes than asked; the loop retries on EINTR and fails on end of file (0)
// or any other error.
bool readAt(int fd, void* buffer, std::size_t size, off_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = pread(fd, bytes, size, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// For example, at("no ELF magic", 0) gives "no ELF magic (offset 0)".
std::string at(const char* field, std::uint64_t offset) {
    char text[96];
    std::snprintf(text, sizeof text, "%s (offset %llu)", field, static_cast<unsigned long long>(offset));
    return text;
}

} // namespace

std::optional<std::filesystem::path> executableDirectory() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.has_parent_path()) return std::nullopt;
    return self.parent_path();
}

std::expected<void, std::string> checkSharedObject(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return std::unexpected(std::string("cannot examine the file: ") + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return std::unexpected("not a regular file");
    const auto size = static_cast<std::uint64_t>(status.st_size);

    Header header{};
    if (size < sizeof header || !readAt(fd, &header, sizeof header, 0))
        return std::unexpected(at("file shorter than the ELF header", 0));
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return std::unexpected(at("no ELF magic", 0));
    if (header.e_ident[EI_CLASS] != ownClass) return std::unexpected(at("ELF class not this machine's", EI_CLASS));
    if (header.e_ident[EI_DATA] != ownData) return std::unexpected(at("ELF byte order not this machine's", EI_DATA));
    if (header.e_type != ET_DYN) return std::unexpected(at("e_type is not a shared object", offsetof(Header, e_type)));
    if (header.e_machine != ownMachine)
        return std::unexpected(at("e_machine is not this machine", offsetof(Header, e_machine)));
    if (header.e_phentsize != sizeof(ProgramHeader))
        return std::unexpected(at("e_phentsize is not a program header's size", offsetof(Header, e_phentsize)));
    // PN_XNUM marks a count too large for the field, kept in the first section header; that form
    // is refused just like zero.
    if (header.e_phnum == 0 || header.e_phnum == PN_XNUM)
        return std::unexpected(at("e_phnum names no program headers", offsetof(Header, e_phnum)));

    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(ProgramHeader);
    // Checking the offset first and then comparing against size minus offset avoids overflow: with
    // size 4096 and e_phoff 4000, two 56-byte headers (112 bytes) exceed the 96 left and are
    // refused.
    if (header.e_phoff > size || tableSize > size - header.e_phoff)
        return std::unexpected(at("program headers beyond the end of the file", offsetof(Header, e_phoff)));
    std::vector<ProgramHeader> segments(header.e_phnum);
    if (!readAt(fd, segments.data(), tableSize, static_cast<off_t>(header.e_phoff)))
        return std::unexpected(at("program headers unreadable", header.e_phoff));

    bool loadable = false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& segment = segments[i];
        if (segment.p_type != PT_LOAD) continue;
        loadable = true;
        // Same overflow-free form; the reported offset is that of the offending table entry, e.g.
        // e_phoff + 112 for the third.
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return std::unexpected(
                at("loadable segment beyond the end of the file", header.e_phoff + i * sizeof segment));
    }
    if (!loadable) return std::unexpected(at("no loadable segment", header.e_phoff));
    return {};
}

std::expected<void*, std::string> loadCheckedLibrary(const std::filesystem::path& file) {
    // Non-blocking, so a FIFO put where the library should be cannot hold the open.
    UniqueFd fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return std::unexpected(file.string() + ": " + std::strerror(errno));
    if (auto checked = checkSharedObject(fd.get()); !checked)
        return std::unexpected(file.string() + ": " + checked.error());
    // The loader opens the very file checked above, not whatever the path names by now.
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at first
    // call; RTLD_LOCAL keeps its symbols out of the way of later libraries.
    void* handle = dlopen(self.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return std::unexpected(file.string() + ": " + (reason ? reason : "not loadable"));
    }
    return handle;
}

std::expected<Module, std::string> Module::load(const std::filesystem::path& file) {
    auto handle = loadCheckedLibrary(file);
    if (!handle) return std::unexpected(std::move(handle.error()));
    return Module(*handle);
}

// The moved-from object holds null, so its symbol returns null and its unload does nothing.
Module::Module(Module&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Module::~Module() = default;

void* Module::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void Module::unload() {
    // Clearing the handle before dlclose makes a second unload do nothing.
    if (handle_) dlclose(std::exchange(handle_, nullptr));
}

} // namespace platform
