import type { Dashboard, DashboardHTML, DashboardSaveRequest } from '../api';
import type { FakeState } from './state';
import { byUpdatedDesc, clone, nowIso, randomHex } from './util';

const SALES_HTML = `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Sales Overview</title>
<style>
  body { font-family: system-ui, sans-serif; margin: 24px; color: var(--ink, #1b1f24); }
  p { color: var(--ink-dim, #5b6470); }
  .kpis { display: flex; gap: 12px; }
  .kpi { flex: 1; background: var(--panel-2, #f3f5f7); border-radius: 8px; padding: 14px; }
  .kpi b { display: block; font-size: 24px; }
  .kpi span { color: var(--ink-dim, #5b6470); font-size: 12px; }
</style>
</head>
<body>
<h1>Sales Overview — Demo Dashboard</h1>
<p>This is a saved HTML-report snapshot rendered in the preview iframe.</p>
<div class="kpis">
  <div class="kpi"><b>$1.4M</b><span>Revenue (QTD)</span></div>
  <div class="kpi"><b>312</b><span>Open Orders</span></div>
  <div class="kpi"><b>97%</b><span>On-time Delivery</span></div>
</div>
</body>
</html>`;

const AUTH_HTML = `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Access Risk Summary</title></head>
<body><h1>Access Risk Summary</h1><p>Demo dashboard — 3 critical transactions, 1 SOD conflict.</p></body></html>`;

export function seedDashboards(): { rows: Dashboard[]; html: Map<string, string> } {
  return {
    rows: [
      {
        id: 'dash-sales',
        name: 'Sales Overview',
        title: 'Sales Overview',
        description: 'Quarterly revenue, open orders, delivery rate.',
        createdAt: '2026-07-08T10:00:00Z',
        updatedAt: '2026-07-10T14:30:00Z',
      },
      {
        id: 'dash-auth',
        name: 'Access Risk Summary',
        title: 'Access Risk Summary',
        description: 'Critical transactions + SOD flags across roles.',
        createdAt: '2026-07-06T08:00:00Z',
        updatedAt: '2026-07-06T08:00:00Z',
      },
    ],
    html: new Map([
      ['dash-sales', SALES_HTML],
      ['dash-auth', AUTH_HTML],
    ]),
  };
}

export function listDashboards(s: FakeState): { dashboards: Dashboard[] } {
  return { dashboards: clone(byUpdatedDesc(s.dashboards)) };
}

export function getDashboardHTML(s: FakeState, id: string): DashboardHTML {
  const row = s.dashboards.find((d) => d.id === id);
  return { id, name: row?.name ?? 'Dashboard', html: s.dashboardHtml.get(id) ?? '' };
}

export function saveDashboard(s: FakeState, req: DashboardSaveRequest): Dashboard {
  const now = nowIso();
  if (req.id) {
    const row = s.dashboards.find((d) => d.id === req.id);
    if (!row) throw new Error(`unknown dashboard ${req.id}`);
    row.name = req.name;
    if (req.title) row.title = req.title;
    if (req.description) row.description = req.description;
    row.updatedAt = now;
    if (req.html) s.dashboardHtml.set(row.id, req.html);
    return clone(row);
  }
  const row: Dashboard = {
    id: `dash-${randomHex(6)}`,
    name: req.name,
    title: req.title,
    description: req.description,
    createdAt: now,
    updatedAt: now,
  };
  s.dashboards.push(row);
  s.dashboardHtml.set(row.id, req.html ?? '');
  return clone(row);
}

export function deleteDashboard(s: FakeState, id: string): void {
  s.dashboards = s.dashboards.filter((d) => d.id !== id);
  s.dashboardHtml.delete(id);
}
