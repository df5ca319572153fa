// The Win32 toolkit under the runtime: the window system registers its own classes and font when
// it is made, so nothing starts before it; keys come from the registry store's [Keys] section.
#include <cstdio>
#include <string>

#include "corelib/key_table.h"
#include "corelib/toolkit_session.h"
#include "corelib/window_system.h"
#include "platform/settings_store.h"

namespace corelib {
namespace {

class Win32Session final : public ToolkitSession {
public:
    explicit Win32Session(const runtime::Program& program) : program_(program) {}

    // The registry holds one value per action, read by its name; an unreadable one is told
    // by the store and counts as none, so that action keeps its default keys.
    void attach(WindowSystem& windows) override {
        KeyTable keys = resolveKeyTable(program_.keyActions,
                                        [](std::string_view name) { return platform::readSetting("Keys", name); });
        for (const std::string& complaint : keys.complaints) std::fprintf(stderr, "korvane: %s\n", complaint.c_str());
        windows.setKeyBindings(std::move(keys.bindings));
    }
    void textWritten(std::uint32_t, std::uint32_t, std::uint32_t, std::string_view) override {}
    void finish() override {}

private:
    const runtime::Program& program_;
};

} // namespace

std::unique_ptr<ToolkitSession> startToolkit(const runtime::Program& program) {
    return std::make_unique<Win32Session>(program);
}

} // namespace corelib
