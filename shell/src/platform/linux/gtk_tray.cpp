// The tray icon: an Ayatana AppIndicator (StatusNotifierItem on the session bus)
// with a GTK menu. The RGBA icon is written as a PNG into a private folder and
// named by its absolute path: an icon theme path would send the indicator's
// fallback (no watcher on the bus) through a search-path scan that reads past
// the end of its list.

#include <unistd.h>

#include <string>

#include "platform/linux/gtk_app.h"

namespace tovi::platform::linux_backend {

namespace {

struct MenuItemData {
  GtkApp* app;
  std::string id;
};

void on_item_activate(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<MenuItemData*>(data);
  item->app->menu_activated(item->id);
}

Status write_icon_png(const Icon& icon, const std::filesystem::path& file) {
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() != std::size_t{icon.width} * icon.height * 4)
    return make_error("tray icon has no pixels");
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
      icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr);
  GError* error = nullptr;
  gboolean saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::string message = error ? error->message : "cannot write tray icon";
    if (error) g_error_free(error);
    return make_error(message);
  }
  return {};
}

}  // namespace

Status GtkApp::build_tray_impl(const TraySpec& spec) {
  if (m_indicator) return make_error("the tray icon exists already");
  std::filesystem::path base = g_get_user_runtime_dir();
  m_icon_dir = base / ("tovi-tray-" + std::to_string(getpid()));
  std::error_code ec;
  std::filesystem::create_directories(m_icon_dir, ec);
  if (ec) return make_error("tray icon folder: " + ec.message());
  std::string icon_name = (m_icon_dir / (spec.id + "-icon.png")).string();
  if (Status written = write_icon_png(spec.icon, icon_name); !written) return written;

  m_menu = gtk_menu_new();
  for (const auto& item : spec.menu) {
    GtkWidget* widget = item.is_separator() ? gtk_separator_menu_item_new()
                                            : gtk_menu_item_new_with_label(item.label.c_str());
    if (!item.is_separator()) {
      auto* data = new MenuItemData{this, item.id};
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(on_item_activate), data,
          [](gpointer p, GClosure*) { delete static_cast<MenuItemData*>(p); }, GConnectFlags(0));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(m_menu), widget);
  }
  gtk_widget_show_all(m_menu);

  m_indicator = app_indicator_new(spec.id.c_str(), icon_name.c_str(),
                                  APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!m_indicator) return make_error("cannot create the tray icon");
  app_indicator_set_icon_full(m_indicator, icon_name.c_str(), spec.tooltip.c_str());
  app_indicator_set_title(m_indicator, spec.tooltip.c_str());
  app_indicator_set_menu(m_indicator, GTK_MENU(m_menu));
  app_indicator_set_status(m_indicator, APP_INDICATOR_STATUS_ACTIVE);
  return {};
}

}  // namespace tovi::platform::linux_backend
