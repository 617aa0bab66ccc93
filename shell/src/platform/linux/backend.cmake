# Libraries of the Linux backend: GTK 3, WebKitGTK 4.1, Ayatana AppIndicator;
# X11 with XRandR (screen capture), libpng, keybinder-3.0 (global shortcuts).
pkg_check_modules(LINUX_UI REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 ayatana-appindicator3-0.1)
pkg_check_modules(LINUX_CAPTURE REQUIRED IMPORTED_TARGET x11 xrandr libpng keybinder-3.0)
target_link_libraries(tovi_platform_linux PUBLIC PkgConfig::LINUX_UI PkgConfig::LINUX_CAPTURE)
# The updater's downloads.
pkg_check_modules(LINUX_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(tovi_platform_linux PUBLIC PkgConfig::LINUX_CURL)
