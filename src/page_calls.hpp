#pragma once
// The calls the page may make to the host, each name with its handler. This one table is
// the page's grant: a name is allowed exactly when something handles it, so nothing can
// be allowed without a handler or handled without being allowed.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace lumora {

// The answer to a page call: a JSON result, or a rejection text.
struct HostReply {
    bool ok = true;
    nlohmann::json value;  // the result when ok
    std::string error;     // the rejection when not ok

    static HostReply resolved(nlohmann::json result) { return {true, std::move(result), {}}; }
    static HostReply rejected(std::string reason) { return {false, nullptr, std::move(reason)}; }
};

// Answers one page call, exactly once, on any thread.
using ReplyTo = std::function<void(HostReply)>;

// Runs one call with the page's argument object and answers it, exactly once, on any thread.
using PageCallHandler = std::function<void(const nlohmann::json& args, const ReplyTo& reply)>;

class PageCalls {
public:
    // Registers `name`; a name registered twice is a broken build and panics.
    void add(std::string name, PageCallHandler handler);
    // Registers a handler that answers at once.
    void add_answering(std::string name, std::function<HostReply(const nlohmann::json& args)> handler);

    bool allows(std::string_view name) const;
    // Runs the call `name`, or refuses it with not_allowed_message when it is not in the table.
    void route(std::string_view name, const nlohmann::json& args, const ReplyTo& reply) const;

private:
    std::map<std::string, PageCallHandler, std::less<>> handlers_;
};

// The refusal the page receives for a call outside the table.
std::string not_allowed_message(std::string_view name);

}  // namespace lumora
