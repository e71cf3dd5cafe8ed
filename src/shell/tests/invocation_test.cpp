#include "shell/invocation.hpp"

#include <gtest/gtest.h>

namespace lumora::shell {
namespace {

TEST(Invocation, ParsesTheCallMessage) {
    const auto call = parse_invocation(R"({"command":"emit_to_backend","args":{"action":"x","data":null}})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->command, "emit_to_backend");
    EXPECT_EQ(call->args, nlohmann::json::parse(R"({"action":"x","data":null})"));
    for (const char* bad : {"", "null", "[]", R"({"args":{}})", R"({"command":7})", "{"}) {
        EXPECT_FALSE(parse_invocation(bad)) << bad;
    }
}

TEST(Invocation, OnlyGrantedCallsReachTheHostOrTheWindow) {
    std::vector<std::string> reached;
    const HostCommandHandler host = [&](std::string_view name, const nlohmann::json&) -> std::optional<HostReply> {
        if (name != "frontend_ready") return std::nullopt;
        reached.push_back("host:" + std::string(name));
        return HostReply::resolved(nullptr);
    };
    const ShellOperations window = [&](std::string_view op, const nlohmann::json&) {
        reached.push_back("window:" + std::string(op));
        return HostReply::resolved(true);
    };

    EXPECT_TRUE(route_invocation({"frontend_ready", {}}, host, window).ok);
    EXPECT_TRUE(route_invocation({"window.is_maximized", {}}, host, window).ok);
    for (const char* refused : {"window.show", "window.hide", "window.set_focus", "window.set_position",
                                "window.set_size", "window.start_resize_drag", "window.create", "fs.read_file",
                                "no_such_command", ""}) {
        const HostReply reply = route_invocation({refused, {}}, host, window);
        EXPECT_FALSE(reply.ok) << refused;
        EXPECT_NE(reply.error.find("not allowed"), std::string::npos) << reply.error;
    }
    EXPECT_EQ(reached, (std::vector<std::string>{"host:frontend_ready", "window:window.is_maximized"}));
}

}  // namespace
}  // namespace lumora::shell
