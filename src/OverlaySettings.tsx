import { useEffect, useRef, useState } from 'react';
import { hasNativeBridge, invokeNative } from './native';

/** The screenshot-overlay switch: the shell's flag, not part of the settings document. */
export function OverlaySettings() {
  const [native] = useState(() => hasNativeBridge());
  const [enabled, setEnabled] = useState(true);
  const [ready, setReady] = useState(false);
  const shown = useRef(true);

  useEffect(() => {
    if (!native) return;
    let alive = true;
    invokeNative<boolean>('get_overlay_enabled')
      .then((v) => {
        if (!alive) return;
        shown.current = v === true;
        setEnabled(v === true);
        setReady(true);
      })
      .catch(() => {
        // A failed read shows the switch on.
        if (alive) setReady(true);
      });
    return () => {
      alive = false;
    };
  }, [native]);

  if (!native || !ready) return null;

  const change = (next: boolean) => {
    const before = shown.current;
    shown.current = next;
    setEnabled(next);
    invokeNative('set_overlay_enabled', { enabled: next }).catch((err: unknown) => {
      console.error('set_overlay_enabled failed', err);
      shown.current = before;
      setEnabled(before);
    });
  };

  return (
    <section className="settings__overlay" aria-label="Screenshot overlay">
      <label className="settings__row">
        <input
          type="checkbox"
          data-testid="overlay-enabled"
          checked={enabled}
          onChange={(e) => change(e.target.checked)}
        />
        <span>
          Enable the screenshot overlay — floating &ldquo;T&rdquo; + Opt/Alt+Shift+T hotkey captures
          a screen region and starts a vision chat.
        </span>
      </label>
    </section>
  );
}
