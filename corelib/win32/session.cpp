// The Win32 toolkit under the runtime: the window system registers its own classes and font when
// it is made, so nothing starts before it; the process ends when the runtime ends it.
#include "corelib/toolkit_session.h"

namespace corelib {
namespace {

class Win32Session final : public ToolkitSession {
public:
    void attach(WindowSystem&) override {}
    void textWritten(std::uint32_t, std::uint32_t, std::uint32_t, std::string_view) override {}
    void finish() override {}
};

} // namespace

std::unique_ptr<ToolkitSession> startToolkit(const runtime::Program&) { return std::make_unique<Win32Session>(); }

} // namespace corelib
