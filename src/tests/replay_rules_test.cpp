#include "replay_rules.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace lumora {
namespace {

// The controller's actions as the page's command table lists them.
std::set<std::string> page_actions() {
    std::ifstream file(LUMORA_PAGE_COMMAND_TABLE);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    std::smatch table;
    if (!std::regex_search(source, table, std::regex(R"(export const CommandHandlers = \{([^}]*)\};)"))) return {};
    std::set<std::string> actions;
    const std::string body = table[1];
    const std::regex name(R"([A-Za-z_][A-Za-z0-9_]*)");
    for (auto found = std::sregex_iterator(body.begin(), body.end(), name); found != std::sregex_iterator(); ++found) {
        actions.insert(found->str());
    }
    // Published for page code, and refused as an action by the queue.
    actions.erase("ensurePaneLayout");
    return actions;
}

TEST(ReplayRules, EveryActionOfThePageHasOneRuleAndEveryRuleAnAction) {
    const std::set<std::string> page = page_actions();
    ASSERT_FALSE(page.empty()) << "no command table found in " << LUMORA_PAGE_COMMAND_TABLE;
    std::set<std::string> ruled;
    for (const Rule& rule : command_rules()) {
        EXPECT_TRUE(ruled.insert(std::string(rule.action)).second) << rule.action << " has two rules";
    }
    for (const std::string& action : page) EXPECT_TRUE(ruled.contains(action)) << action << " has no journal rule";
    for (const std::string& action : ruled) EXPECT_TRUE(page.contains(action)) << action << " is no action of the page";
}

}  // namespace
}  // namespace lumora
