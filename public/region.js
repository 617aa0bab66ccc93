// The region picker: shows the frame the hotkey captured over the captured
// monitor, lets the user drag a rectangle, and sends it in frame pixels.

/** The rectangle between two corners, in the order the user dragged them. */
export function selectionRect(a, b) {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.abs(b.x - a.x), h: Math.abs(b.y - a.y) };
}

/** A rectangle in window pixels as whole pixels of a frame drawn over the whole window. */
export function toFramePixels(rect, view, frame) {
  const sx = frame.width / view.width;
  const sy = frame.height / view.height;
  const x = Math.round(rect.x * sx);
  const y = Math.round(rect.y * sy);
  return {
    x,
    y,
    w: Math.max(0, Math.round((rect.x + rect.w) * sx) - x),
    h: Math.max(0, Math.round((rect.y + rect.h) * sy) - y),
  };
}

function start() {
  const native = window.__TOVI_NATIVE__;
  if (!native) return;
  const img = document.getElementById('frame');
  const dim = document.getElementById('dim');
  const box = document.getElementById('selection');
  const size = document.getElementById('size');
  const hint = document.getElementById('hint');
  const HINT = hint.textContent;
  let frame = null;
  let anchor = null;
  let rect = null;
  let busy = false;

  const reset = () => {
    anchor = null;
    rect = null;
    box.hidden = true;
    size.hidden = true;
    dim.hidden = false;
    hint.textContent = HINT;
  };

  const draw = () => {
    if (!rect) return;
    dim.hidden = true;
    box.hidden = false;
    Object.assign(box.style, {
      left: `${rect.x}px`,
      top: `${rect.y}px`,
      width: `${rect.w}px`,
      height: `${rect.h}px`,
    });
    const px = frame ? toFramePixels(rect, viewSize(), frame) : rect;
    size.hidden = false;
    size.textContent = `${px.w} × ${px.h}`;
    size.style.left = `${rect.x}px`;
    size.style.top = `${Math.max(0, rect.y - 24)}px`;
  };

  const viewSize = () => ({ width: window.innerWidth, height: window.innerHeight });

  const hide = () => {
    reset();
    frame = null;
    img.removeAttribute('src');
    native.invoke('plugin:window|hide').catch(() => {});
  };

  const load = async () => {
    reset();
    const view = await native.invoke('get_capture_frame').catch(() => null);
    if (!view || typeof view.dataUrl !== 'string' || !view.width || !view.height) {
      frame = null;
      hint.textContent = 'No captured frame · Esc to close';
      return;
    }
    frame = { width: view.width, height: view.height };
    img.src = view.dataUrl;
    await img.decode().catch(() => {});
    document.body.dataset.frame = `${view.width}x${view.height}`;
  };

  const send = async () => {
    if (!frame || !rect || rect.w < 1 || rect.h < 1 || busy) return;
    busy = true;
    const px = toFramePixels(rect, viewSize(), frame);
    try {
      await native.invoke('crop_captured_region', { rect: px });
      // The shell hid the window; forget this frame.
      reset();
      frame = null;
      img.removeAttribute('src');
    } catch (err) {
      // The crop used the frame up: the user captures again.
      frame = null;
      hint.textContent = `${String(err)} · press the hotkey to capture again · Esc to close`;
    } finally {
      busy = false;
    }
  };

  document.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || !frame) return;
    anchor = { x: e.clientX, y: e.clientY };
    rect = { x: anchor.x, y: anchor.y, w: 0, h: 0 };
    document.documentElement.setPointerCapture?.(e.pointerId);
    draw();
  });
  document.addEventListener('pointermove', (e) => {
    if (!anchor) return;
    rect = selectionRect(anchor, { x: e.clientX, y: e.clientY });
    draw();
  });
  document.addEventListener('pointerup', (e) => {
    if (!anchor) return;
    rect = selectionRect(anchor, { x: e.clientX, y: e.clientY });
    anchor = null;
    draw();
    void send();
  });
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      hide();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      void send();
    }
  });

  native.listen('region-select-opened', () => void load()).catch(() => {});
}

if (typeof window !== 'undefined' && typeof document !== 'undefined') start();
