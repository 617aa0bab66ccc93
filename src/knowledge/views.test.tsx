import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { FileSettings, SAPSystem } from '../api';
import { BriefError } from '../api';
import { FakeBridgeClient } from '../fakeBridge';
import { OverlayProvider } from '../kit';
import { DashboardsView } from './DashboardsView';
import { DocLibView } from './DocLibView';
import { KnowledgeBaseView } from './KnowledgeBaseView';
import { MemoryBrowser } from './MemoryBrowser';
import { ProjectsView } from './ProjectsView';

const wrap = (ui: React.ReactNode) => render(<OverlayProvider>{ui}</OverlayProvider>);

describe('dashboards', () => {
  it('reopens a saved report under its name, and close clears the selection', async () => {
    const client = new FakeBridgeClient();
    await client.saveDashboard({
      name: 'Open orders',
      description: '',
      html: '<h1>Orders: 312</h1>',
    });
    wrap(<DashboardsView client={client} theme="carbon" />);
    fireEvent.click(await screen.findByRole('button', { name: /^Open orders/ }));
    const panel = await screen.findByRole('region', { name: 'Open orders' });
    await waitFor(() =>
      expect(within(panel).getByTitle('Open orders').getAttribute('srcdoc')).toContain(
        'Orders: 312',
      ),
    );
    fireEvent.click(within(panel).getByRole('button', { name: /close/i }));
    expect(screen.queryByRole('region', { name: 'Open orders' })).toBeNull();
    expect(screen.getByRole('button', { name: /^Open orders/ })).toHaveAttribute(
      'aria-pressed',
      'false',
    );
  });

  it('deletes without asking, and says what failed', async () => {
    const client = new FakeBridgeClient();
    wrap(<DashboardsView client={client} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Delete Access Risk Summary' }));
    await waitFor(() => expect(screen.queryByText('Access Risk Summary')).toBeNull());
    vi.spyOn(client, 'deleteDashboard').mockRejectedValue(new Error('dashboard delete: 500'));
    fireEvent.click(screen.getByRole('button', { name: 'Delete Sales Overview' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Could not delete Sales Overview: dashboard delete: 500',
    );
    expect(screen.getByText('Sales Overview')).toBeInTheDocument();
  });
});

describe('projects', () => {
  it('Refresh reloads the brief; advancing says why it cannot', async () => {
    const client = new FakeBridgeClient();
    await client.startBrief({ projectId: 'proj-demo' });
    await client.askBriefQuestions({
      projectId: 'proj-demo',
      questions: [{ category: 'scope', text: 'Which system?', blocking: true }],
    });
    const state = vi.spyOn(client, 'getBriefState');
    wrap(<ProjectsView client={client} />);
    await screen.findByRole('list', { name: 'Brief phases' });
    const before = state.mock.calls.length;
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(state.mock.calls.length).toBe(before + 1));

    fireEvent.click(screen.getByRole('button', { name: 'Advance phase' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('open blocking questions remain');
    await client.answerBriefQuestion({ projectId: 'proj-demo', questionId: 'q-1', answer: 'DEV' });
    fireEvent.click(screen.getByRole('button', { name: 'Advance phase' }));
    await screen.findByText('Brief moved to the phase requirements.');
    await waitFor(() =>
      expect(screen.getByText(/Requirements/).closest('li')).toHaveAttribute(
        'aria-current',
        'step',
      ),
    );
  });

  it('a failing project list shows its message', async () => {
    const client = new FakeBridgeClient();
    vi.spyOn(client, 'listProjects').mockRejectedValue(new BriefError('project list: 503', 503));
    wrap(<ProjectsView client={client} />);
    expect(await screen.findByRole('alert')).toHaveTextContent('project list: 503');
  });
});

const sys = (id: string, name: string): SAPSystem => ({
  id,
  name,
  url: `https://${id}.example.com`,
  client: '100',
  user: 'U',
  password: '••••',
});
const withSystems = (...s: SAPSystem[]): FileSettings => ({ providers: [], sap: { systems: s } });

describe('knowledge base', () => {
  it('with two systems, syncs the chosen ones and locks the choice while syncing', async () => {
    const client = new FakeBridgeClient();
    let finish!: () => void;
    const real = client.kbSync.bind(client);
    const sync = vi
      .spyOn(client, 'kbSync')
      .mockImplementation((req) => new Promise((ok) => (finish = () => ok(real(req)))));
    wrap(
      <KnowledgeBaseView
        client={client}
        settings={withSystems(sys('dev', 'DEV'), sys('qa', 'QA'))}
      />,
    );
    const picker = screen.getByRole('button', { name: /Attach SAP systems/ });
    fireEvent.click(picker);
    fireEvent.click(await screen.findByRole('checkbox', { name: /QA/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    fireEvent.click(screen.getByRole('button', { name: 'Sync' }));
    expect(screen.getByRole('button', { name: 'Syncing…' })).toBeDisabled();
    expect(picker).toBeDisabled();
    expect(sync).toHaveBeenCalledWith(expect.objectContaining({ systemIds: ['dev', 'qa'] }));
    finish();
    await screen.findByText('Synced default on DEV (100), QA (100).');
    expect(picker).toBeEnabled();
  });

  it('with one system syncs without a system choice, and answers a where-used query', async () => {
    const client = new FakeBridgeClient();
    const sync = vi.spyOn(client, 'kbSync');
    wrap(<KnowledgeBaseView client={client} settings={withSystems(sys('dev', 'DEV'))} />);
    expect(screen.queryByRole('button', { name: /Attach SAP systems/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Sync' }));
    await waitFor(() => expect(sync).toHaveBeenCalled());
    expect(sync.mock.calls[0]![0].systemIds).toBeUndefined();

    fireEvent.change(screen.getByLabelText('Object'), { target: { value: 'zcl_demo_x' } });
    const query = vi.spyOn(client, 'kbQuery');
    fireEvent.click(screen.getByRole('button', { name: 'Ask' }));
    const table = await screen.findByRole('table', { name: 'Query results' });
    expect(query).toHaveBeenCalledWith(
      expect.objectContaining({ kind: 'whereUsed', entityId: 'okf:obj/ZCL_DEMO_X' }),
    );
    expect(within(table).getAllByRole('row')).toHaveLength(3); // header + the two other objects
  });
});

describe('memory browser', () => {
  it('searches, opens and deletes memories', async () => {
    const client = new FakeBridgeClient();
    wrap(<MemoryBrowser client={client} />);
    await screen.findByText('Why is ZSD_PRICING_HDR double-posting?');
    fireEvent.change(screen.getByLabelText('Search memories'), {
      target: { value: 'order-to-CASH' },
    });
    const list = screen.getByRole('list', { name: 'Memory sessions' });
    expect(within(list).getAllByRole('listitem')).toHaveLength(1);
    fireEvent.change(screen.getByLabelText('Search memories'), { target: { value: '' } });

    fireEvent.click(screen.getByRole('button', { name: /^Why is ZSD_PRICING_HDR/ }));
    await screen.findByText(/route through ZSD_ORDER_FACADE only/);
    expect(screen.getByRole('list', { name: 'Events' }).children).toHaveLength(5);

    const del = vi.spyOn(client, 'deleteMindSession');
    fireEvent.click(
      screen.getByRole('button', { name: 'Delete memory Why is ZSD_PRICING_HDR double-posting?' }),
    );
    fireEvent.click(
      within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Delete' }),
    );
    await waitFor(() => expect(screen.queryByText(/route through ZSD_ORDER_FACADE/)).toBeNull());
    expect(del).toHaveBeenCalledWith('run-2c9f1a');
    expect(within(list).getAllByRole('listitem')).toHaveLength(2);
  });
});

describe('document library', () => {
  it('uploads each file, names the one that failed, and finds documents by search', async () => {
    const client = new FakeBridgeClient();
    const real = client.doclibUpload.bind(client);
    vi.spyOn(client, 'doclibUpload').mockImplementation(async (f: File) => {
      if (f.name === 'bad.bin') throw new Error('doclib upload: 415');
      return { ...(await real(f)), id: `doc-${f.name}` };
    });
    const { container } = wrap(<DocLibView client={client} />);
    await screen.findByText('glossary.md');
    const input = container.querySelector('input[type="file"]') as HTMLInputElement;
    fireEvent.change(input, {
      target: { files: [new File(['a'], 'notes.txt'), new File(['b'], 'bad.bin')] },
    });
    expect(await screen.findByRole('alert')).toHaveTextContent('bad.bin: doclib upload: 415');
    expect(screen.getByRole('status')).toHaveTextContent('Uploaded 1 document.');
    expect(
      within(screen.getByRole('list', { name: 'Documents' })).getByText('notes.txt'),
    ).toBeInTheDocument();

    fireEvent.change(screen.getByLabelText('Search documents'), { target: { value: 'pricing' } });
    fireEvent.click(screen.getByRole('button', { name: 'Search' }));
    const hits = await screen.findByRole('list', { name: 'Search results' });
    expect(hits).toHaveTextContent('…pricing…');
  });
});
