import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import {
  HEIGHT_MESSAGE_INTERVAL_MS,
  HTMLPreviewPanel,
  previewHeightFrom,
  reportHostPage,
} from './HTMLPreviewPanel';
import { REPORT_CSP, withReportPolicy } from './policy';

describe('HTMLPreviewPanel', () => {
  it('shows a placeholder and disables open and save while the page is empty', () => {
    render(<HTMLPreviewPanel html="" title="Sales" onSave={() => {}} onClose={() => {}} />);
    expect(screen.getByText('Preparing preview…')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Open in new tab/ })).toBeDisabled();
    expect(screen.getByRole('button', { name: /Save/ })).toBeDisabled();
  });

  it('frames the page inline in an opaque-origin sandbox', () => {
    render(<HTMLPreviewPanel html="<p>hi</p>" title="Sales" />);
    const frame = screen.getByTitle('Sales') as HTMLIFrameElement;
    expect(frame.tagName).toBe('IFRAME');
    expect(frame.getAttribute('srcdoc')).toBe(withReportPolicy('<p>hi</p>'));
    expect(frame.getAttribute('sandbox')).toBe('allow-scripts allow-popups');
    expect(frame.getAttribute('referrerpolicy')).toBe('no-referrer');
    expect(frame).not.toHaveAttribute('src');
    expect(screen.queryByRole('button', { name: /Save/ })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Close preview' })).toBeNull();
  });

  it('takes its height only from its own frame', () => {
    render(<HTMLPreviewPanel html="<p>hi</p>" title="Sales" />);
    const frame = screen.getByTitle('Sales') as HTMLIFrameElement;
    const post = (data: unknown, source: Window | null) =>
      act(() => {
        window.dispatchEvent(new MessageEvent('message', { data, source }));
      });
    post({ type: 'tovi-preview-height', h: 321 }, window);
    expect(frame.style.height).toBe('');
    post({ type: 'tovi-preview-height', h: 321 }, frame.contentWindow);
    expect(frame.style.height).toBe('321px');
    post({ type: 'other', h: 10 }, frame.contentWindow);
    post({ type: 'tovi-preview-height', h: '10' }, frame.contentWindow);
    expect(frame.style.height).toBe('321px');
  });

  it('merges a flood of height messages into one change per interval, the last one winning', () => {
    vi.useFakeTimers();
    try {
      render(<HTMLPreviewPanel html="<p>hi</p>" title="Sales" />);
      const frame = screen.getByTitle('Sales') as HTMLIFrameElement;
      const post = (h: number) =>
        window.dispatchEvent(
          new MessageEvent('message', {
            data: { type: 'tovi-preview-height', h },
            source: frame.contentWindow,
          }),
        );
      act(() => post(100));
      expect(frame.style.height).toBe('100px');
      act(() => {
        for (let h = 101; h <= 5000; h++) post(h);
      });
      expect(frame.style.height).toBe('100px');
      act(() => vi.advanceTimersByTime(HEIGHT_MESSAGE_INTERVAL_MS));
      expect(frame.style.height).toBe('5000px');
      act(() => vi.advanceTimersByTime(HEIGHT_MESSAGE_INTERVAL_MS));
      act(() => post(42));
      expect(frame.style.height).toBe('42px');
    } finally {
      vi.useRealTimers();
    }
  });

  it('refresh recreates the frame from the same page', () => {
    render(<HTMLPreviewPanel html="<p>hi</p>" title="Sales" />);
    const before = screen.getByTitle('Sales');
    fireEvent.click(screen.getByRole('button', { name: /Refresh/ }));
    const after = screen.getByTitle('Sales');
    expect(after).not.toBe(before);
    expect(after.getAttribute('srcdoc')).toBe(withReportPolicy('<p>hi</p>'));
  });

  it('opens a new tab without opener on a sandboxed host page', async () => {
    const created: Blob[] = [];
    vi.spyOn(URL, 'createObjectURL').mockImplementation((b) => {
      created.push(b as Blob);
      return 'blob:x';
    });
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    render(<HTMLPreviewPanel html={'<script>top.x=1</script>"&'} title="A<b>" />);
    fireEvent.click(screen.getByRole('button', { name: /Open in new tab/ }));
    expect(open).toHaveBeenCalledWith('blob:x', '_blank', 'noopener,noreferrer');
    const page = await created[0]!.text();
    expect(page).toBe(reportHostPage('<script>top.x=1</script>"&', 'A<b>'));
    expect(page).not.toContain('<script>');
    expect(page).toContain('sandbox="allow-scripts allow-popups"');
    expect(page).toContain(`<meta http-equiv="Content-Security-Policy" content="${REPORT_CSP}">`);
    expect(page).toContain('&lt;script&gt;top.x=1&lt;/script&gt;&quot;&amp;"></iframe>');
    expect(page).toContain('srcdoc="&lt;meta http-equiv=&quot;Content-Security-Policy&quot;');
    expect(page).toContain('<title>A&lt;b&gt;</title>');
  });
});

describe('previewHeightFrom', () => {
  it.each([
    [{ type: 'tovi-preview-height', h: 120.2 }, 121],
    [{ type: 'tovi-preview-height', h: 0 }, 0],
    [{ type: 'tovi-preview-height', h: 1e9 }, 50_000],
    [{ type: 'tovi-preview-height', h: -1 }, null],
    [{ type: 'tovi-preview-height', h: Number.NaN }, null],
    [{ type: 'tovi-preview-height', h: Number.POSITIVE_INFINITY }, null],
    [{ type: 'tovi-preview-height' }, null],
    ['tovi-preview-height', null],
    [null, null],
  ])('%j → %s', (data, want) => {
    expect(previewHeightFrom(data)).toBe(want);
  });
});

describe('withReportPolicy', () => {
  const meta = `<meta http-equiv="Content-Security-Policy" content="${REPORT_CSP}">`;
  it.each([
    [
      'a fragment',
      '<script>fetch("/api/shutdown")</script>',
      meta + '<script>fetch("/api/shutdown")</script>',
    ],
    ['a page with a doctype', '<!DOCTYPE html><html><head>', `<!DOCTYPE html>${meta}<html><head>`],
    [
      'a script before the head',
      '<html><script>x()</script><head>',
      `${meta}<html><script>x()</script><head>`,
    ],
  ])('puts the policy ahead of everything in %s', (_n, html, want) => {
    expect(withReportPolicy(html)).toBe(want);
  });
});
