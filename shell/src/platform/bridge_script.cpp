// The page-to-native object window.__TOVI_NATIVE__, injected into the top frame
// of every page. Each call carries the page's secret; the native side answers
// only calls with the secret of the page currently loaded in that web view.

#include "platform/app.h"

namespace tovi::platform {

namespace {

constexpr const char* kBridgeTemplate = R"JS((function () {
  if (window.top !== window || window.__TOVI_NATIVE__) return;
  var secret = "@SECRET@";
  var port = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tovi;
  var post = port.postMessage.bind(port);
  var handlers = new Map();
  var reason = function (e) {
    return e && typeof e === 'object' && 'message' in e ? String(e.message) : String(e);
  };
  var invoke = function (cmd, args) {
    try {
      var message = { secret: secret, cmd: String(cmd), args: args === undefined ? {} : args };
      return Promise.resolve(post(message)).then(
        function (text) { return text === undefined || text === '' ? null : JSON.parse(text); },
        function (e) { throw reason(e); });
    } catch (e) {
      return Promise.reject(reason(e));
    }
  };
  var listen = function (event, handler) {
    var name = String(event);
    var set = handlers.get(name);
    if (!set) { set = new Set(); handlers.set(name, set); }
    var entry = { handler: handler };
    set.add(entry);
    return invoke('plugin:event|listen', { event: name }).then(function () {
      var done = false;
      return function () {
        if (done) return;
        done = true;
        set.delete(entry);
        invoke('plugin:event|unlisten', { event: name }).catch(function () {});
      };
    }, function (e) { set.delete(entry); throw e; });
  };
  var dispatch = function (event, payload) {
    var set = handlers.get(event);
    if (!set) return;
    Array.from(set).forEach(function (entry) {
      try { entry.handler({ event: event, payload: payload }); } catch (e) { console.error(e); }
    });
  };
  var api = Object.freeze({ invoke: invoke, listen: listen, __dispatch: dispatch });
  Object.defineProperty(window, '__TOVI_NATIVE__', { value: api, enumerable: false, configurable: false, writable: false });
})();)JS";

}  // namespace

std::string bridge_script(std::string_view secret) {
  std::string script = kBridgeTemplate;
  const std::string marker = "@SECRET@";
  auto pos = script.find(marker);
  script.replace(pos, marker.size(), secret);
  return script;
}

}  // namespace tovi::platform
