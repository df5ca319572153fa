// The session's own rules, with the platform's and the toolkit's services played by the test:
// which settings complaints are told where, how a shutdown request reaches the windows, and
// where port reports go.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corelib/session.h"
#include "platform/port_reports.h"

namespace corelib {
namespace {

using namespace std::string_literals;

// Each entry holds an action name, a key text and two ids. The names are what the session looks up
// under Keys, in this order.
constexpr std::array<runtime::KeyAction, 2> actions{{
    {"GameReset", "F1", 0x52010001, 0x16010001},
    {"Settings", "F5", 0x52010001, 0x16010006},
}};

// What the fakes saw; shared with them, since the session owns the fakes themselves.
struct Seen {
    std::vector<platform::Notice> notices;
    std::vector<std::function<void()>> uiWork; // queued for the windows' thread, not yet run
    int boxesClosed = 0;
    int startWindowClosed = 0;
    int ended = 0;
    // Each lookup is recorded as "section/key", so a test can check which keys were read, in what
    // order, and whether any were read at all.
    std::vector<std::string> lookedUp;
    std::vector<KeyBinding> bindings;
    platform::ShutdownHandler shutdown; // what the session gave the platform
};

class FakeToolkit final : public Toolkit {
public:
    explicit FakeToolkit(Seen& seen) : seen_(seen) {}
    // Queues the work instead of running it, so a test sees that nothing happens until it runs the
    // work itself, standing in for the windows' thread.
    void runOnUiThread(std::function<void()> work) override { seen_.uiWork.push_back(std::move(work)); }
    void closeRuntimeBox() override { ++seen_.boxesClosed; }

private:
    Seen& seen_;
};

class FakeNotices final : public platform::UserNotices {
public:
    FakeNotices(Seen& seen, bool wantsStart) : seen_(seen), wantsStart_(wantsStart) {}
    void show(const platform::Notice& notice) override { seen_.notices.push_back(notice); }
    // Whether startup complaints should also become a notice. The complaint cases differ only in
    // this flag when they expect one notice or none.
    bool wantsStartComplaints() const override { return wantsStart_; }

private:
    Seen& seen_;
    bool wantsStart_;
};

class FakeRequests final : public platform::ShutdownRequests {
public:
    explicit FakeRequests(Seen& seen) : seen_(seen) {}
    // Clearing the handler on destruction lets a test tell, through seen.shutdown, that the
    // session has let go of its requests.
    ~FakeRequests() override { seen_.shutdown = nullptr; }
    void deliverTo(platform::ShutdownHandler handler) override { seen_.shutdown = std::move(handler); }

private:
    Seen& seen_;
};

using Store = std::map<std::string, std::string, std::less<>>;

// seen is declared before session, so it is destroyed after it. The fakes the session owns hold
// references to seen, and FakeRequests writes into it when it is destroyed.
struct Fixture {
    Seen seen;
    std::unique_ptr<Session> session;

    // `names` fails with `storeError` when that is not empty.
    Fixture(Store store, bool wantsStart, std::string storeError = "") {
        // The services are given in order: shutdown requests, toolkit, notices, a per-key lookup
        // and a listing of the section's names.
        SessionServices services{
            [this]() -> std::expected<std::unique_ptr<platform::ShutdownRequests>, std::string> {
                // Always succeeds, so the shutdown handler is always delivered; the tests rely on
                // that at ASSERT_TRUE(f.seen.shutdown).
                return std::make_unique<FakeRequests>(seen);
            },
            [this] { return std::make_unique<FakeToolkit>(seen); },
            [this, wantsStart] { return std::make_unique<FakeNotices>(seen, wantsStart); },
            [this, store](std::string_view section,
                          std::string_view key) -> std::expected<std::optional<std::string>, std::string> {
                seen.lookedUp.push_back(std::string(section) + "/" + std::string(key));
                // find takes the string_view key directly because Store's comparator is the
                // transparent std::less<>. The section is only recorded, not matched.
                if (const auto it = store.find(key); it != store.end()) return it->second;
                return std::nullopt;
            },
            [store, storeError](std::string_view) -> std::expected<std::vector<std::string>, std::string> {
                // A non-empty storeError makes only the listing fail. The per-key lookup would
                // still answer, so any lookup that happens anyway shows in lookedUp.
                if (!storeError.empty()) return std::unexpected(storeError);
                std::vector<std::string> names;
                // Names come in the map's sorted order, not in the order of actions.
                for (const auto& entry : store) names.push_back(entry.first);
                return names;
            }};
        // The callback counts how often the session ends the program; only a request that cannot
        // wait is expected to call it.
        session = std::make_unique<Session>(actions, [this] { ++seen.ended; }, std::move(services));
        // attach hands the session a start-window closer and a sink for the final key bindings.
        // The complaint tests count the bindings that arrive.
        session->attach({[this] { ++seen.startWindowClosed; },
                         [this](std::vector<KeyBinding> bindings) { seen.bindings = std::move(bindings); }});
    }
};

struct ComplaintCase {
    const char* name;
    Store store;
    std::string storeError;
    bool wantsStart;
    std::vector<std::string> told;  // stderr lines, in order
    std::size_t noticesShown;       // 0 or 1: all complaints go into one notice
    std::size_t bindings;           // keys bound in the end
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ComplaintCase& c, std::ostream* os) { *os << c.name; }

class SessionComplaints : public testing::TestWithParam<ComplaintCase> {};

TEST_P(SessionComplaints, areToldOnStandardErrorAndOnceAsANoticeWhereWanted) {
    const auto& c = GetParam();
    // Capture is started before the fixture is built, because complaints are told while the
    // session is constructed and attached.
    testing::internal::CaptureStderr();
    Fixture f(c.store, c.wantsStart, c.storeError);
    const std::string err = testing::internal::GetCapturedStderr();
    std::string expected;
    for (const auto& line : c.told) expected += line + "\n";
    EXPECT_EQ(err, expected);
    ASSERT_EQ(f.seen.notices.size(), c.noticesShown);
    if (c.noticesShown) {
        std::string body;
        // The notice body is the told lines joined by newlines, each with a leading "korvane: " (9
        // characters) cut off. A line without that prefix, like the store error, is kept whole.
        for (const auto& line : c.told) body += (body.empty() ? "" : "\n") + line.substr(line.starts_with("korvane: ") ? 9 : 0);
        EXPECT_EQ(f.seen.notices[0].body, body);
    }
    EXPECT_EQ(f.seen.bindings.size(), c.bindings);
}

// Every case ends with both actions bound: an unknown name is ignored, and an unusable store
// leaves the defaults in place.
INSTANTIATE_TEST_SUITE_P(
    Keys, SessionComplaints,
    testing::Values(
        ComplaintCase{"nothingToTell", {{"GameReset", "Ctrl+G"}}, "", true, {}, 0, 2},
        ComplaintCase{"unknownNameOnWindows",
                      {{"GameRest", "G"}},
                      "",
                      true,
                      {"korvane: [Keys] GameRest: no action of that name (there are GameReset, Settings); ignored"},
                      1,
                      2},
        ComplaintCase{"unknownNameOnLinux",
                      {{"GameRest", "G"}},
                      "",
                      false,
                      {"korvane: [Keys] GameRest: no action of that name (there are GameReset, Settings); ignored"},
                      0,
                      2},
        ComplaintCase{"unusableStoreToldOnceDefaultsKept",
                      {{"GameReset", "G"}},
                      "settings file /x/Qel.conf: not a regular file",
                      true,
                      {"settings file /x/Qel.conf: not a regular file"},
                      1,
                      2}),
    [](const auto& info) { return std::string(info.param.name); });

// When listing the section fails, the session must not fall back to asking for each action's key.
TEST(SessionKeys, anUnusableStoreIsNotReadPerAction) {
    testing::internal::CaptureStderr();
    Fixture f({{"GameReset", "G"}}, false, "store broken");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(f.seen.lookedUp.empty());
}

TEST(SessionKeys, eachActionIsReadByItsName) {
    Fixture f({}, false);
    // Lookups follow the order of actions, each under the Keys section, even when the store is
    // empty.
    EXPECT_EQ(f.seen.lookedUp, (std::vector<std::string>{"Keys/GameReset", "Keys/Settings"}));
}

TEST(SessionShutdown, aRequestClosesTheStartWindowAndTheBoxFromTheWindowsThread) {
    Fixture f({}, false);
    ASSERT_TRUE(f.seen.shutdown);
    testing::internal::CaptureStderr();
    // The second field false marks a request that may wait for the windows' thread; only the line
    // on stderr happens at once.
    f.seen.shutdown({"SIGTERM", false});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvane: SIGTERM: ending as if the window were closed\n");
    // Nothing is touched from the requesting thread.
    EXPECT_EQ(f.seen.startWindowClosed, 0);
    ASSERT_EQ(f.seen.uiWork.size(), 1u);
    // Running the queued work by hand stands in for the windows' thread. Only then are the start
    // window and the runtime box closed, and the end callback is still not called.
    f.seen.uiWork[0]();
    EXPECT_EQ(f.seen.startWindowClosed, 1);
    EXPECT_EQ(f.seen.boxesClosed, 1);
    EXPECT_EQ(f.seen.ended, 0);
}

TEST(SessionShutdown, aRequestThatCannotWaitEndsTheProgramBeforeItReturns) {
    Fixture f({}, false);
    testing::internal::CaptureStderr();
    // With true, the session ends the program at once on the requesting thread and queues nothing.
    f.seen.shutdown({"the end of the user's session", true});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "korvane: the end of the user's session: ending as if the window were closed\n");
    EXPECT_EQ(f.seen.ended, 1);
    EXPECT_TRUE(f.seen.uiWork.empty());
}

TEST(SessionShutdown, workQueuedBeforeTheEndDoesNothingAfterIt) {
    Fixture f({}, false);
    testing::internal::CaptureStderr();
    f.seen.shutdown({"SIGINT", false});
    testing::internal::GetCapturedStderr();
    // The work is copied out so it can still be run after finish. at(0) throws if nothing was
    // queued, which fails the test.
    auto work = f.seen.uiWork.at(0);
    f.session->finish();
    EXPECT_FALSE(f.seen.shutdown) << "requests still delivered after the end";
    // Stale work run after finish must leave the start window alone.
    work();
    EXPECT_EQ(f.seen.startWindowClosed, 0);
}

TEST(SessionPortReports, areShownAsNoticesUntilTheEnd) {
    Fixture f({}, false);
    testing::internal::CaptureStderr();
    // reportPort is a free function, so the notice can only arrive if building the session
    // connected it to port reports. Title and body are made from the event, port name, device path
    // and message; a lost port is urgent.
    platform::reportPort({platform::PortReport::Event::lost, "COM3", "/dev/ttyUSB0", "the device went away (x)"});
    ASSERT_EQ(f.seen.notices.size(), 1u);
    EXPECT_EQ(f.seen.notices[0].title, "Serial port COM3 was lost");
    EXPECT_EQ(f.seen.notices[0].body, "COM3 (/dev/ttyUSB0): the device went away (x)");
    EXPECT_TRUE(f.seen.notices[0].urgent);
    f.session->finish();
    // After finish the report must not become a notice. Stderr stays captured across both reports,
    // so whatever they print stays out of the test log.
    platform::reportPort({platform::PortReport::Event::notOpened, "COM4", "", "missing"});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.seen.notices.size(), 1u);
}

} // namespace
} // namespace corelib
