/*
 * Runs the desktop shell: a GTK window holding a WebKit view that loads the embedded page over the
 * app's own scheme, plus a message bridge between that page and the command dispatcher. run
 * initialises GTK, builds the configuration on a helper thread, creates the dispatcher, the window
 * and the store, then blocks in gtk_main until the window is destroyed. Page messages arrive on
 * the main thread in script_message. Answers and events may come from any thread, and all of them
 * go through post_script so they are evaluated back on the main thread. The global g_shell lets
 * the plain C callbacks reach the single static Shell.
 */
#include "app/window.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "app/bridge.hpp"
#include "app/dispatcher.hpp"
#include "app/ui_assets.hpp"
#include "app/cmd_align.hpp"
#include "app/update.hpp"

namespace melvox::app {

namespace {

// The embedded application configuration.
struct AppContext {
  std::string product_name = "Melvox";
  std::string version = kAppVersion;
  std::string identifier = "com.halvardtrenum.melvox";
  std::string window_title = "Melvox";
  int window_width = 1280;
  int window_height = 800;
  std::string resource_folder = "align-service";
  // The full endpoint template: the base address followed by the path whose placeholders
  // update_endpoint fills.
  std::string update_endpoint = std::string(kUpdateBaseUrl) + kUpdateEndpointPath;
};

// _Exit skips destructors and atexit handlers and does not flush stdio, so stderr is flushed
// first; 101 is the start-up failure status.
[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "melvox: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

struct Shell {
  AppContext context;
  AppState state;
  std::unique_ptr<Dispatcher> dispatcher;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Set by the window's destroy handler. After that, no script is evaluated, no bridge call is
  // accepted, and signals do not destroy the window again.
  bool closing = false;  // main thread only
};

// Set once in run before any callback can fire; the C callbacks below receive no user data and
// reach the shell through this pointer.
Shell* g_shell = nullptr;

// ---- answers and events reach the page on the GTK main thread ----

gboolean evaluate_on_main(gpointer data) {
  // Takes back ownership of the string allocated by post_script, so it is freed even when nothing
  // is evaluated.
  std::unique_ptr<std::string> script(static_cast<std::string*>(data));
  // Scripts that arrive after closing, such as an answer finishing during shutdown, are dropped
  // because the view is going away.
  if (g_shell && g_shell->view && !g_shell->closing)
    webkit_web_view_evaluate_javascript(g_shell->view, script->data(), static_cast<gssize>(script->size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  // A one-shot source: it is removed after running once.
  return G_SOURCE_REMOVE;
}

// Callable from any thread; scripts run in the order they were posted.
void post_script(std::string script) {
  // The heap string is handed to the idle source and freed by evaluate_on_main.
  g_idle_add_full(G_PRIORITY_DEFAULT, evaluate_on_main, new std::string(std::move(script)), nullptr);
}

// ---- the page's files over the app's own scheme ----

void serve_ui(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request without a path is served as the index.
  auto file = ui_file(path ? path : "/");
  if (!file) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no page file %s", path ? path : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const gsize size = file->body.size();
  // The body is copied because `file` is destroyed when this function returns; the memory stream
  // frees the copy with g_free.
  gpointer bytes = g_memdup2(file->body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes, static_cast<gssize>(size), g_free);
  // The known length is passed along, so the response carries a content length.
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, file->mime.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Both local references are released once the response has been handed to the request.
  g_object_unref(response);
  g_object_unref(stream);
}

// ---- the opener stand-in ----

bool open_external(const std::string& uri, std::string& error_text) {
  // Only links accepted by is_external_link reach the desktop; anything else fails with a message
  // for the caller.
  if (!is_external_link(uri)) {
    error_text = "only http, https, mailto and tel links can be opened";
    return false;
  }
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    // A failure without a GError still gets a message.
    error_text = error ? error->message : "no application can open the link";
    if (error) g_error_free(error);
    return false;
  }
  return true;
}

// Only the app's own pages load in the view; a link that asks for a new window, or is clicked
// with Ctrl or Shift (left button, no Alt or Meta), goes to the system's default handler.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Other decision kinds, such as responses, get WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
  // Only navigations to the app's own URIs load in the view; a new-window request for one is still
  // ignored below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  const guint button = webkit_navigation_action_get_mouse_button(action);
  const bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  // Button 1 is the left button, and GDK_MOD1_MASK is Alt.
  const bool plain_left = button == 1 && !(modifiers & (GDK_MOD1_MASK | GDK_META_MASK));
  const bool wants_outside = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                             (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  // A plain click on an https link is ignored and opens nothing; the same click with Ctrl goes to
  // the default browser; a middle-button click is ignored.
  if (clicked && plain_left && wants_outside && is_external_link(uri)) {
    std::string ignored;
    // The error text is dropped because a navigation has nobody to answer.
    open_external(uri, ignored);
  }
  // Every navigation not used above stays out of the view, including external links that were
  // opened elsewhere.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// ---- the native save dialog stand-in ----

struct DialogCall {
  // The bridge call id that dialog_response settles.
  uint64_t id;
  // The chooser whose creation reference dialog_response drops.
  GtkFileChooserNative* chooser;
};

void dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes ownership of the DialogCall allocated in show_save_dialog; it is freed when this
  // returns.
  std::unique_ptr<DialogCall> call(static_cast<DialogCall*>(data));
  // Cancelling or closing the dialog settles the call as a success with null, not as an error.
  ordered_json value = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (file) {
      value = std::string(file);
      g_free(file);
    }
  }
  post_script(settle_script(call->id, true, value));
  // The chooser's creation reference is dropped only after its answer has been posted.
  g_object_unref(call->chooser);
}

void show_save_dialog(uint64_t id, const json& options) {
  // A missing or non-text option reads as empty text.
  auto text = [&](const char* key) -> std::string {
    auto it = options.find(key);
    return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const std::string title = text("title");
  // The dialog belongs to the main window, and an empty title falls back to "Save".
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title.empty() ? "Save" : title.c_str(),
                                                              GTK_WINDOW(g_shell->window), GTK_FILE_CHOOSER_ACTION_SAVE,
                                                              "_Save", "_Cancel");
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  // The chooser itself asks before replacing an existing file.
  gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  const std::string default_path = text("defaultPath");
  if (!default_path.empty()) {
    gchar* dir = g_path_get_dirname(default_path.c_str());
    gchar* base = g_path_get_basename(default_path.c_str());
    // g_path_get_dirname returns "." for a bare name such as "out.txt"; then only the suggested
    // name is set and the chooser keeps its own folder.
    if (std::strcmp(dir, ".") != 0) gtk_file_chooser_set_current_folder(fc, dir);
    gtk_file_chooser_set_current_name(fc, base);
    g_free(dir);
    g_free(base);
  }
  auto filters = options.find("filters");
  if (filters != options.end() && filters->is_array()) {
    for (const json& f : *filters) {
      // Malformed filter entries are skipped rather than failing the call.
      if (!f.is_object()) continue;
      GtkFileFilter* filter = gtk_file_filter_new();
      auto name = f.find("name");
      if (name != f.end() && name->is_string()) gtk_file_filter_set_name(filter, name->get<std::string>().c_str());
      // Each text extension becomes a glob, so "wav" gives "*.wav"; a filter without a name or
      // extensions is still added.
      auto exts = f.find("extensions");
      if (exts != f.end() && exts->is_array())
        for (const json& e : *exts)
          if (e.is_string()) gtk_file_filter_add_pattern(filter, ("*." + e.get<std::string>()).c_str());
      gtk_file_chooser_add_filter(fc, filter);
    }
  }
  auto* call = new DialogCall{id, chooser};
  // The response handler settles the call later; this function returns at once without answering.
  g_signal_connect(chooser, "response", G_CALLBACK(dialog_response), call);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// ---- the bridge ----

void script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  // Messages after the window has closed are dropped without an answer.
  if (!g_shell || g_shell->closing) return;
  // Calls are accepted only from the app's own pages.
  const char* page = webkit_web_view_get_uri(g_shell->view);
  // The view's current URI is checked, so a message sent while another page is shown is ignored
  // with no reply.
  if (!page || !is_app_uri(page)) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Values that are not text, and texts parse_bridge_message rejects, are dropped without a reply,
  // since no id is known.
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  auto message = parse_bridge_message(text ? text : "");
  g_free(text);
  if (!message) return;
  const uint64_t id = message->id;
  // The answer callback may run on a dispatcher thread, so it only posts the settling script.
  if (message->kind == "invoke") {
    g_shell->dispatcher->invoke(message->name, message->args,
                                [id](Answer answer) { post_script(settle_script(id, answer)); });
  } else if (message->kind == "dialog" && message->name == "save") {
    // Options that are not an object are treated as empty.
    show_save_dialog(id, message->args.is_object() ? message->args : json::object());
  } else if (message->kind == "open") {
    auto url = message->args.find("url");
    std::string error;
    // A missing url, a url that is not text, or a failed launch all settle with an error; an empty
    // error text from a missing url becomes "no link to open".
    if (url != message->args.end() && url->is_string() && open_external(url->get<std::string>(), error))
      post_script(settle_script(id, true, nullptr));
    else
      post_script(settle_script(id, false, ordered_json(error.empty() ? "no link to open" : error)));
  } else {
    // Unknown kinds, and dialog kinds other than save, are answered with an error so the page's
    // call does not wait forever.
    post_script(settle_script(id, false, ordered_json("unknown bridge call " + message->kind)));
  }
}

// ---- start-up ----

void* create_context(void* out) {
  // Writes into the optional owned by make_context, which joins the thread before reading it.
  auto* context = static_cast<std::optional<AppContext>*>(out);
  AppContext c;
  // The page must be there: a build without it cannot show anything.
  if (!ui_file("/index.html")) return nullptr;
  // Only reached with the page present; leaving the optional empty on the return above is the
  // failure make_context checks for.
  context->emplace(std::move(c));
  return nullptr;
}

// The context is made on a thread of its own with an 8 MiB stack.
AppContext make_context() {
  std::optional<AppContext> context;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 8u << 20 = 8388608 bytes.
  pthread_attr_setstacksize(&attr, 8u << 20);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, create_context, &context);
  pthread_attr_destroy(&attr);
  // pthread_create returns its error number instead of setting errno, hence strerror(rc).
  if (rc != 0) fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_join(thread, nullptr);
  if (!context) fatal("the application context failed during its creation: the page is not embedded");
  return std::move(*context);
}

void build_window(Shell& shell) {
  WebKitWebContext* web = webkit_web_context_get_default();
  // Every request on this scheme is answered by serve_ui.
  webkit_web_context_register_uri_scheme(web, kUiScheme, serve_ui, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  // Pages on the scheme then count as a secure origin.
  webkit_security_manager_register_uri_scheme_as_secure(security, kUiScheme);
  // The page's module scripts are fetched in CORS mode from its own origin.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kUiScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The bridge script goes only into top frames of the app's scheme, before any page script runs.
  const char* allow[] = {"melvox://*/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The detail after "::" selects which registered handler's messages reach script_message.
  g_signal_connect(content, "script-message-received::melvox", G_CALLBACK(script_message), nullptr);
  // Without the handler the page could not reach the dispatcher, so a refusal is fatal.
  if (!webkit_user_content_manager_register_script_message_handler(content, kBridgeHandlerName))
    fatal("the window could not be created: the bridge's message handler was refused");

  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  if (!view) fatal("the window could not be created: no web view");
  shell.view = WEBKIT_WEB_VIEW(view);
  WebKitSettings* settings = webkit_web_view_get_settings(shell.view);
  // No GPU is assumed: the page draws in software.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Developer tools stay off.
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);

  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(shell.window), shell.context.window_title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(shell.window), shell.context.window_width, shell.context.window_height);
  gtk_container_add(GTK_CONTAINER(shell.window), view);
  g_signal_connect(shell.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                     // closing is set before the loop quits, so scripts still queued are dropped
                     // instead of running on a dying view.
                     g_shell->closing = true;
                     // gtk_main then returns in run, which calls on_exit.
                     gtk_main_quit();
                   }),
                   nullptr);
  gtk_widget_show_all(shell.window);
  // The start page is requested only after the scheme, bridge and policy handler are in place.
  webkit_web_view_load_uri(shell.view, kUiStartUrl);
  // A session's end (or Ctrl+C in a terminal) closes the window like its close button, so the
  // exit hook runs.
  for (int sig : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(sig, +[](gpointer) -> gboolean {
      // Destroying the window runs the destroy handler above; the closing check keeps a repeated
      // signal from destroying it twice.
      if (g_shell && g_shell->window && !g_shell->closing) gtk_widget_destroy(g_shell->window);
      // The source stays installed; later signals are ignored by the closing check.
      return G_SOURCE_CONTINUE;
    }, nullptr);
}

// The exit hook: stops what still runs on the application's behalf.
void on_exit(Shell& shell) {
  // The dispatcher stops before the sidecar is shut down.
  shell.dispatcher->shutdown();
  align::shutdown_sidecar(shell.state.sidecar);  // also when its lock carries the failed mark
}

}  // namespace

void run(int argc, char** argv) {
  // Without a display nothing can be shown, so start-up ends with status 101.
  if (!gtk_init_check(&argc, &argv)) fatal("building the application failed: no display to open the window on");
  // Static, so g_shell stays valid for every callback; its destructor never runs because the
  // process ends with _Exit.
  static Shell shell;
  g_shell = &shell;
  shell.context = make_context();
  // Command events reach the page through post_script, so dispatcher threads never call WebKit
  // directly.
  shell.dispatcher = std::make_unique<Dispatcher>(
      shell.state, [](const std::string& event, const ordered_json& payload) { post_script(event_script(event, payload)); });
  register_align_commands(*shell.dispatcher, desktop_align_shell());

  // The window is built before the store, but a store failure still ends the process with 101
  // before the main loop starts.
  build_window(shell);

  // The setup step: the store in the application data directory.
  auto dir = default_store_dir();
  if (!dir) fatal("setting up the store failed: " + dir.error().message());
  auto opened = setup_store(shell.state, *dir);
  if (!opened) fatal("setting up the store failed: " + opened.error().message());

  // Blocks until the destroy handler quits the loop.
  gtk_main();
  on_exit(shell);
  std::fflush(stdout);
  // _Exit runs no destructors and no stdio flush, so stdout is flushed first.
  std::_Exit(0);
}

}  // namespace melvox::app
