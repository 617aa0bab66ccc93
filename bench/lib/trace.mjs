// Chromium traces of the renderer's main thread, summed by kind of work.

export const CATEGORIES = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'blink',
  'cc',
  'v8.execute',
  'toplevel',
  ...(process.env.INVALIDATIONS
    ? ['disabled-by-default-devtools.timeline.invalidationTracking']
    : []),
];

const KIND = {
  FunctionCall: 'script',
  EvaluateScript: 'script',
  TimerFire: 'script',
  FireAnimationFrame: 'script',
  'v8.callFunction': 'script',
  EventDispatch: 'script',
  RunMicrotasks: 'script',
  V8Execute: 'script',
  ResizeObserverLoopController: 'resize observers',
  UpdateLayoutTree: 'style',
  RecalcStyle: 'style',
  ParseAuthorStyleSheet: 'style',
  Layout: 'layout',
  PrePaint: 'pre-paint',
  Paint: 'paint',
  PaintImage: 'paint',
  Layerize: 'layerize',
  UpdateLayer: 'layerize',
  Commit: 'commit',
  HitTest: 'hit test',
  IntersectionObserverController: 'intersection',
  'ScrollableArea::UpdateAfterLayout': 'scroll',
  MajorGC: 'gc',
  MinorGC: 'gc',
  'V8.GC_SCAVENGER': 'gc',
  'BlinkGC.AtomicPhase': 'gc',
};

/**
 * Self time (thread time where the trace gives it) of every complete event on the renderer's
 * main thread, by kind of work (`KIND`, else the kind of the event it runs in) and by name.
 */
export function selfTimes(events) {
  const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const pid = main.pid;
  const tid = main.tid;
  const xs = events
    .filter((e) => e.pid === pid && e.tid === tid && e.ph === 'X' && e.dur != null)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const self = new Map();
  const names = new Map();
  const stack = [];
  // Self time: each event's duration minus its direct children's.
  for (const e of xs) {
    while (stack.length && stack.at(-1).end <= e.ts) stack.pop();
    const parent = stack.at(-1);
    const kind = KIND[e.name];
    const rec = { e, end: e.ts + e.dur, kind: kind ?? parent?.kind ?? 'other' };
    // Thread time where Chromium gives it: less disturbed by other work on a shared machine.
    e._t = e.tdur ?? e.dur;
    if (parent) parent.child += e._t;
    rec.child = 0;
    stack.push(rec);
    e._rec = rec;
  }
  for (const e of xs) {
    const r = e._rec;
    const t = (e._t - r.child) / 1000;
    self.set(r.kind, (self.get(r.kind) ?? 0) + t);
    names.set(e.name, (names.get(e.name) ?? 0) + t);
  }
  return { self, names, xs };
}

/** A CPU profile (`Profiler.stop`) by function: self and total microseconds, keyed by name and place. */
export function profileByFunction(profile) {
  const byId = new Map(profile.nodes.map((x) => [x.id, x]));
  const parent = new Map();
  for (const x of profile.nodes) for (const c of x.children ?? []) parent.set(c, x.id);
  const dt = new Map();
  for (let i = 0; i < profile.samples.length; i++)
    dt.set(
      profile.samples[i],
      (dt.get(profile.samples[i]) ?? 0) + (profile.timeDeltas[i + 1] ?? 0),
    );
  const key = (x) => {
    const url = x.callFrame.url.split('/').at(-1);
    return `${x.callFrame.functionName || '(anon)'} ${url}:${x.callFrame.lineNumber + 1}`;
  };
  const self = new Map();
  const total = new Map();
  for (const [id, t] of dt) {
    const k = key(byId.get(id));
    self.set(k, (self.get(k) ?? 0) + t);
    const seen = new Set();
    for (let p = id; p != null; p = parent.get(p)) {
      const pk = key(byId.get(p));
      if (seen.has(pk)) continue;
      seen.add(pk);
      total.set(pk, (total.get(pk) ?? 0) + t);
    }
  }
  return { self, total };
}

/** The renderer's trace events while `during()` runs, of `CATEGORIES`. */
export async function recordTrace(cdp, during) {
  const events = [];
  const collect = ({ value }) => events.push(...value);
  cdp.on('Tracing.dataCollected', collect);
  const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
  await cdp.send('Tracing.start', {
    traceConfig: { includedCategories: CATEGORIES, recordMode: 'recordAsMuchAsPossible' },
    transferMode: 'ReportEvents',
  });
  await during();
  await cdp.send('Tracing.end');
  await done;
  cdp.off('Tracing.dataCollected', collect);
  return events;
}

/** Invalidation events (with `INVALIDATIONS=1`) by name, node and reason, most frequent first. */
export function invalidationCounts(events, top = 40) {
  const m = new Map();
  for (const e of events) {
    if (!/Invalidat/.test(e.name)) continue;
    const d = e.args?.data ?? {};
    const k = `${e.name} ${d.nodeName ?? ''} ${d.reason ?? ''}`.slice(0, 110);
    m.set(k, (m.get(k) ?? 0) + 1);
  }
  return [...m].sort((a, b) => b[1] - a[1]).slice(0, top);
}
