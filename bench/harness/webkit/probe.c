/* Loads one page in a WebKitGTK 4.1 view (the engine of the desktop shell's window) and
 * prints each page title that begins with "harness ". Exits 0 on a title beginning with
 * "harness done", 1 on a timeout. Usage: probe URL TIMEOUT_SECONDS */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

/* Exit code of the process. It starts at 1 and only on_title sets it to 0, so a timeout, a failed
   load, an ended web process or a closed window all leave gtk_main with 1. */
static int g_status = 1;

static void on_title(WebKitWebView *view, GParamSpec *pspec, gpointer data) {
  (void)pspec;
  (void)data;
  const char *title = webkit_web_view_get_title(view);
  /* The title can be null here, so that test must come before strncmp reads it. */
  if (!title || strncmp(title, "harness ", 8) != 0) {
    if (getenv("PROBE_VERBOSE")) fprintf(stderr, "title: %s\n", title ? title : "");
    return;
  }
  printf("%s\n", title);
  /* A piped stdout is buffered in blocks; the flush lets a reader see each title while the page
     still runs. */
  fflush(stdout);
  /* The closing title also begins with "harness ", so it has been printed by now, before the loop
     is told to end. */
  if (strncmp(title, "harness done", 12) == 0) {
    g_status = 0;
    gtk_main_quit();
  }
}

static gboolean on_load_failed(WebKitWebView *view, WebKitLoadEvent ev, gchar *uri, GError *err,
                               gpointer data) {
  (void)view;
  (void)ev;
  (void)data;
  fprintf(stderr, "probe: load of %s failed: %s\n", uri, err ? err->message : "?");
  gtk_main_quit();
  return FALSE;
}

static void on_crash(WebKitWebView *view, WebKitWebProcessTerminationReason reason, gpointer data) {
  (void)view;
  (void)data;
  fprintf(stderr, "probe: web process ended (%d)\n", (int)reason);
  gtk_main_quit();
}

static gboolean on_timeout(gpointer data) {
  (void)data;
  fprintf(stderr, "probe: timed out\n");
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: probe URL TIMEOUT_SECONDS\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 1280, 800);
  WebKitWebView *view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  WebKitSettings *settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_webgl(settings, TRUE);
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
  /* The handlers are connected before the load starts, so no title change or load failure can slip
     past them. */
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), NULL);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), NULL);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_crash), NULL);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(win);
  webkit_web_view_load_uri(view, argv[1]);
  /* One timer covers the load and the page's own run together; nothing restarts it when a title
     arrives. */
  g_timeout_add_seconds((guint)atoi(argv[2]), on_timeout, NULL);
  gtk_main();
  return g_status;
}
