/*
 * Keeps the page's call table in a map keyed by name with transparent comparison, so allows and
 * route look up a string_view without building a string. route answers an unknown name with the
 * rejection from not_allowed_message.
 */
#include "page_calls.hpp"

#include <utility>

#include "panic.hpp"

namespace lumora {

void PageCalls::add(std::string name, PageCallHandler handler) {
    check(handler != nullptr, "page call " + name + " without a handler");
    // emplace leaves an existing entry untouched and reports false, which check turns into a
    // panic.
    const bool added = handlers_.emplace(name, std::move(handler)).second;
    check(added, "page call " + name + " registered twice");
}

void PageCalls::add_answering(std::string name, std::function<HostReply(const nlohmann::json&)> handler) {
    add(std::move(name), [handler = std::move(handler)](const nlohmann::json& args, const ReplyTo& reply) {
        reply(handler(args));
    });
}

bool PageCalls::allows(std::string_view name) const {
    return handlers_.find(name) != handlers_.end();
}

void PageCalls::route(std::string_view name, const nlohmann::json& args, const ReplyTo& reply) const {
    const auto handler = handlers_.find(name);
    if (handler == handlers_.end()) return reply(HostReply::rejected(not_allowed_message(name)));
    handler->second(args, reply);
}

std::string not_allowed_message(std::string_view name) {
    return "command " + std::string(name) + " not allowed";
}

}  // namespace lumora
