/*
 * Tests PageCalls, a table of named handlers that route dispatches to. add takes a handler that
 * answers through the ReplyTo it is given; add_answering takes one that returns its HostReply.
 * Names that were never registered, case variants and the empty name included, are refused with an
 * error reply and never reach a handler. Registering the same name twice ends the process.
 */
#include "page_calls.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora {
namespace {

TEST(PageCalls, RunsWhatIsRegisteredAndRefusesEverythingElse) {
    std::vector<std::string> reached;
    PageCalls calls;
    calls.add("later", [&](const nlohmann::json& args, const ReplyTo& reply) {
        reached.push_back("later " + args.dump());
        reply(HostReply::resolved(1));
    });
    calls.add_answering("now", [&](const nlohmann::json&) {
        reached.push_back("now");
        return HostReply::rejected("no");
    });

    std::vector<HostReply> answers;
    const ReplyTo collect = [&](HostReply reply) { answers.push_back(std::move(reply)); };
    // The arguments reach the handler as given: {{"a", 1}} dumps as {"a":1}.
    calls.route("later", {{"a", 1}}, collect);
    calls.route("now", nullptr, collect);
    for (const char* refused : {"window.show", "window.hide", "window.set_focus", "window.set_size",
                                "window.maximize", "window.set_title", "fs.read_file", "Now", ""}) {
        EXPECT_FALSE(calls.allows(refused)) << refused;
        // Every refused name still gets exactly one reply, so the 2 routed calls and 9 refusals
        // give 11 answers.
        calls.route(refused, {}, collect);
    }

    EXPECT_EQ(reached, (std::vector<std::string>{R"(later {"a":1})", "now"}));
    ASSERT_EQ(answers.size(), 11u);
    EXPECT_EQ(answers[0].value, 1);
    EXPECT_EQ(answers[1].error, "no");
    // The refusal text has the form "command <name> not allowed".
    EXPECT_EQ(answers[2].error, "command window.show not allowed");
    for (std::size_t i = 2; i < answers.size(); ++i) EXPECT_FALSE(answers[i].ok);
    EXPECT_TRUE(calls.allows("later"));
}

TEST(PageCallsDeathTest, ANameRegisteredTwiceIsABrokenBuild) {
    // The threadsafe style runs the child by re-executing the test binary rather than forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            PageCalls calls;
            calls.add_answering("x", [](const nlohmann::json&) { return HostReply::resolved(nullptr); });
            calls.add_answering("x", [](const nlohmann::json&) { return HostReply::resolved(nullptr); });
        },
        "page call x registered twice");
}

}  // namespace
}  // namespace lumora
