/*
 * Answers requests for the application's own URI scheme from the embedded asset table and
 * registers that scheme with WebKit as secure and CORS-enabled. A known path gets its decompressed
 * body, MIME type and status 200; an unknown one gets a not-found error.
 */
#include "shell/asset_scheme.hpp"

#include <string>

#include "shell/asset_table.hpp"

namespace lumora::shell {
namespace {

void answer(WebKitURISchemeRequest* request) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto asset = page_assets().serve(path ? path : "");
    if (!asset) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "404 Not Found: %s", path ? path : "");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The body moves to the heap so that its bytes outlive this call; the GBytes owns it and
    // deletes it when its last reference is dropped.
    auto* body = new std::string(std::move(asset->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               +[](gpointer data) { delete static_cast<std::string*>(data); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response);
    // These unrefs drop only this function's references; the request, response and stream hold
    // their own for as long as they use them.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
    const std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), +[](WebKitURISchemeRequest* request, gpointer) { answer(request); }, nullptr,
        nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

bool is_app_uri(std::string_view uri) {
    return uri.substr(0, kAppOrigin.size()) == kAppOrigin &&
           (uri.size() == kAppOrigin.size() || uri[kAppOrigin.size()] == '/');
}

}  // namespace lumora::shell
