/*
 * Checks that the journal rules from command_rules() and the commands named in the declaration
 * file match one to one: no action has two rules, each declared command has a rule, and each rule
 * names a declared command.
 */
#include "replay_rules.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

namespace lumora {
namespace {

// The controller's actions as the declaration of the commands names them.
std::set<std::string> declared_actions() {
    std::ifstream file(LUMORA_COMMAND_DECLARATION);
    // With exceptions off, bad JSON parses to a discarded value that is not an object, so a
    // missing or broken file yields an empty set.
    const auto declaration = nlohmann::json::parse(file, nullptr, false);
    std::set<std::string> actions;
    if (!declaration.is_object() || !declaration.contains("commands")) return actions;
    for (const auto& [action, spec] : declaration["commands"].items()) actions.insert(action);
    return actions;
}

TEST(ReplayRules, EveryDeclaredCommandHasOneRuleAndEveryRuleACommand) {
    const std::set<std::string> declared = declared_actions();
    ASSERT_FALSE(declared.empty()) << "no commands declared in " << LUMORA_COMMAND_DECLARATION;
    std::set<std::string> ruled;
    for (const Rule& rule : command_rules()) {
        // insert reports false when the action is already present, which flags a second rule.
        EXPECT_TRUE(ruled.insert(std::string(rule.action)).second) << rule.action << " has two rules";
    }
    for (const std::string& action : declared) EXPECT_TRUE(ruled.contains(action)) << action << " has no journal rule";
    for (const std::string& action : ruled) EXPECT_TRUE(declared.contains(action)) << action << " is no declared command";
}

}  // namespace
}  // namespace lumora
