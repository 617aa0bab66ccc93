// The page-to-native object window.__TOVI_NATIVE__ and its relay. The object
// lives in the page's own world; the relay lives in an isolated world, the
// only one that reaches the message handler, and is injected into the top
// frame alone, so no sub-frame can post to the shell at all. The two meet
// through DOM events whose details are plain strings (objects would be cloned
// between worlds). Each call carries the document's secret, which only the
// relay knows; the native side answers only calls with the secret of the
// document committed in that web view.

#include "platform/app.h"

namespace tovi::platform {

namespace {

constexpr const char* kBridgeScript = R"JS((function () {
  if (window.top !== window || window.__TOVI_NATIVE__) return;
  var doc = document;
  var pending = new Map();
  var nextId = 1;
  var handlers = new Map();
  var reason = function (e) {
    return e && typeof e === 'object' && 'message' in e ? String(e.message) : String(e);
  };
  doc.addEventListener('tovi-native-reply', function (e) {
    if (typeof e.detail !== 'string') return;
    var m;
    try { m = JSON.parse(e.detail); } catch (x) { return; }
    var p = m && pending.get(m.id);
    if (!p) return;
    pending.delete(m.id);
    if (!m.ok) { p.reject(String(m.error)); return; }
    try { p.resolve(m.value === '' ? null : JSON.parse(m.value)); } catch (x) { p.reject(reason(x)); }
  });
  var invoke = function (cmd, args) {
    return new Promise(function (resolve, reject) {
      var text;
      try { text = JSON.stringify(args === undefined ? {} : args); } catch (e) { reject(reason(e)); return; }
      if (typeof text !== 'string') { reject('invalid args for command ' + String(cmd)); return; }
      var id = nextId++;
      pending.set(id, { resolve: resolve, reject: reject });
      doc.dispatchEvent(new CustomEvent('tovi-native-call', {
        detail: JSON.stringify({ id: id, cmd: String(cmd), args: text }) }));
    });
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

constexpr const char* kRelayTemplate = R"JS((function () {
  if (window.top !== window) return;
  var port = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tovi;
  if (!port) return;
  var secret = "@SECRET@";
  var doc = document;
  var answer = function (reply) {
    doc.dispatchEvent(new CustomEvent('tovi-native-reply', { detail: JSON.stringify(reply) }));
  };
  doc.addEventListener('tovi-native-call', function (e) {
    if (typeof e.detail !== 'string') return;
    var m;
    try { m = JSON.parse(e.detail); } catch (x) { return; }
    if (!m || typeof m.id !== 'number' || typeof m.cmd !== 'string' || typeof m.args !== 'string') return;
    var id = m.id;
    Promise.resolve()
      .then(function () { return port.postMessage({ secret: secret, cmd: m.cmd, args: m.args }); })
      .then(function (text) { answer({ id: id, ok: true, value: typeof text === 'string' ? text : '' }); },
        function (err) {
          answer({ id: id, ok: false,
            error: err && typeof err === 'object' && 'message' in err ? String(err.message) : String(err) });
        });
  });
})();)JS";

// Builds the document as nlohmann's own DOM parser does, but refuses a value
// nested deeper than the limit the moment it opens.
class DepthLimitedSax final : public nlohmann::json_sax<Json> {
 public:
  DepthLimitedSax(Json& out, std::size_t max_depth) : m_dom(out, false), m_max(max_depth) {}

  bool null() override { return m_dom.null(); }
  bool boolean(bool v) override { return m_dom.boolean(v); }
  bool number_integer(number_integer_t v) override { return m_dom.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) override { return m_dom.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) override {
    return m_dom.number_float(v, s);
  }
  bool string(string_t& v) override { return m_dom.string(v); }
  bool binary(binary_t& v) override { return m_dom.binary(v); }
  bool start_object(std::size_t n) override { return open() && m_dom.start_object(n); }
  bool key(string_t& v) override { return m_dom.key(v); }
  bool end_object() override {
    --m_depth;
    return m_dom.end_object();
  }
  bool start_array(std::size_t n) override { return open() && m_dom.start_array(n); }
  bool end_array() override {
    --m_depth;
    return m_dom.end_array();
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    m_error = "not JSON at byte " + std::to_string(position) + ": " + e.what();
    return false;
  }

  const std::string& error() const { return m_error; }

 private:
  bool open() {
    if (++m_depth <= m_max) return true;
    m_error = "nested deeper than " + std::to_string(m_max) + " levels";
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<Json> m_dom;
  std::size_t m_max;
  std::size_t m_depth = 0;
  std::string m_error;
};

}  // namespace

std::string bridge_script() { return kBridgeScript; }

std::string relay_script(std::string_view secret) {
  std::string script = kRelayTemplate;
  const std::string marker = "@SECRET@";
  auto pos = script.find(marker);
  script.replace(pos, marker.size(), secret);
  return script;
}

Result<Json> parse_json_limited(std::string_view text, std::size_t max_depth) {
  Json out;
  DepthLimitedSax sax(out, max_depth);
  if (!Json::sax_parse(text.begin(), text.end(), &sax)) {
    return make_error(sax.error().empty() ? std::string("not JSON") : sax.error());
  }
  return out;
}

}  // namespace tovi::platform
