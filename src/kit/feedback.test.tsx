import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { CopyButton } from './CopyButton';
import { CatalogIcon, Icon, type IconName } from './Icon';
import {
  MAX_TOASTS_KEPT,
  MAX_TOASTS_SHOWN,
  ToastProvider,
  useOptionalToast,
  useToast,
  type ToastApi,
} from './Toast';
import { useRevealGrace } from './useRevealGrace';
import { ErrorBoundary } from './ErrorBoundary';

describe('toasts', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function mount(): ToastApi {
    let api: ToastApi | undefined;
    function Grab() {
      api = useToast();
      return null;
    }
    render(
      <ToastProvider>
        <Grab />
      </ToastProvider>,
    );
    return api!;
  }

  it.each([
    ['the default 4,000 ms', undefined, 4000],
    ['its own duration', 7000, 7000],
  ])('a toast stays for %s', (_n, durationMs, ms) => {
    const api = mount();
    act(() => void api.push({ variant: 'info', text: 'Saved', durationMs }));
    act(() => vi.advanceTimersByTime(ms - 1));
    expect(screen.getByText('Saved')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText('Saved')).toBeNull();
  });

  it('a sticky toast stays until dismissed, by id or by its button', () => {
    const api = mount();
    let id = '';
    act(() => {
      id = api.push({ variant: 'error', text: 'engine crashed', durationMs: 0 });
      api.push({ variant: 'warn', text: 'second', durationMs: 0 });
    });
    act(() => vi.advanceTimersByTime(60 * 60 * 1000));
    expect(screen.getByRole('alert')).toHaveTextContent('engine crashed');
    act(() => api.dismiss(id));
    expect(screen.queryByText('engine crashed')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss notification' }));
    expect(screen.queryByText('second')).toBeNull();
  });

  it('errors go to the assertive region, the rest to the polite one', () => {
    const api = mount();
    act(() => {
      api.push({ variant: 'success', text: 'ok text' });
      api.push({ variant: 'error', text: 'bad text' });
    });
    expect(screen.getByRole('status')).toHaveTextContent('ok text');
    expect(screen.getByRole('alert')).toHaveTextContent('bad text');
  });

  it('a repeat of a toast on screen counts on it and keeps it up for its full time again', () => {
    const api = mount();
    const ids: string[] = [];
    act(() => {
      for (let i = 0; i < 2000; i++) ids.push(api.push({ variant: 'error', text: 'sap down' }));
    });
    expect(new Set(ids).size).toBe(1);
    expect(screen.getAllByText('sap down')).toHaveLength(1);
    expect(screen.getByRole('alert')).toHaveTextContent('(2000 times)');
    act(() => vi.advanceTimersByTime(3000));
    act(() => void api.push({ variant: 'error', text: 'sap down' }));
    act(() => vi.advanceTimersByTime(3000));
    expect(screen.getByText('sap down')).toBeInTheDocument();
    // The same text of another variant is another notice.
    act(() => void api.push({ variant: 'info', text: 'sap down' }));
    expect(screen.getAllByText('sap down')).toHaveLength(2);
  });

  it('shows the newest few at once and sums up the rest, which Dismiss all clears', () => {
    const api = mount();
    act(() => {
      for (let i = 0; i < 2000; i++)
        api.push({ variant: 'error', text: `line ${i}`, durationMs: 0 });
    });
    expect(screen.getAllByRole('button', { name: 'Dismiss notification' })).toHaveLength(
      MAX_TOASTS_SHOWN,
    );
    expect(screen.getByText('line 1999')).toBeInTheDocument();
    expect(screen.queryByText('line 1995')).toBeNull();
    expect(
      screen.getByText(`${MAX_TOASTS_KEPT - MAX_TOASTS_SHOWN} more notifications`),
    ).toBeInTheDocument();
    // Dismissing a shown one brings the next newest up.
    fireEvent.click(screen.getAllByRole('button', { name: 'Dismiss notification' })[3]!);
    expect(screen.getByText('line 1995')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss all' }));
    expect(screen.queryByRole('button', { name: 'Dismiss notification' })).toBeNull();
  });

  it('useOptionalToast is null without a provider; useToast throws', () => {
    expect(renderHook(() => useOptionalToast()).result.current).toBeNull();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useToast())).toThrow();
  });
});

describe('CopyButton', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
  afterEach(() => vi.useRealTimers());

  function stubClipboard(writeText: (t: string) => Promise<void>) {
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  }

  it.each([
    [
      'text form',
      false,
      () => screen.getByText((_, el) => el?.textContent === '✓ copied'),
      () => screen.getByText('copy'),
    ],
    [
      'icon form',
      true,
      () => document.querySelector('.lucide-check') as Element,
      () => document.querySelector('.lucide-copy') as Element,
    ],
  ])('%s confirms for 1,200 ms after copying the current text', async (_n, icon, copied, idle) => {
    const writeText = vi.fn(async () => {});
    stubClipboard(writeText);
    let text = 'first';
    render(<CopyButton getText={() => text} label="copy reply" icon={icon} />);
    text = 'latest';
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'copy reply' })));
    expect(writeText).toHaveBeenCalledWith('latest');
    expect(copied()).toBeTruthy();
    act(() => vi.advanceTimersByTime(1199));
    expect(copied()).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(idle()).toBeTruthy();
  });

  it('a refusing clipboard fails silently and shows no confirmation', async () => {
    stubClipboard(() => Promise.reject(new Error('denied')));
    render(<CopyButton getText={() => 'x'} label="copy prompt" />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'copy prompt' })));
    expect(screen.getByText('copy')).toBeInTheDocument();
  });
});

describe('useRevealGrace', () => {
  afterEach(() => vi.useRealTimers());

  it('reveals on enter or focus and hides 5,000 ms after leave or blur; a new enter cancels the hide', () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useRevealGrace());
    expect(result.current.revealed).toBe(false);
    act(() => result.current.bind.onPointerEnter());
    expect(result.current.revealed).toBe(true);
    act(() => result.current.bind.onPointerLeave());
    act(() => vi.advanceTimersByTime(4000));
    act(() => result.current.bind.onFocus());
    act(() => vi.advanceTimersByTime(2000));
    expect(result.current.revealed).toBe(true);
    act(() => result.current.bind.onBlur());
    act(() => vi.advanceTimersByTime(4999));
    expect(result.current.revealed).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.revealed).toBe(false);
  });

  it('is always revealed on a device without hover', () => {
    vi.spyOn(window, 'matchMedia').mockImplementation(
      (q: string) => ({ matches: q === '(hover: none)', media: q }) as MediaQueryList,
    );
    const { result } = renderHook(() => useRevealGrace());
    expect(result.current.revealed).toBe(true);
  });
});

describe('Icon', () => {
  it('draws nothing for an unknown name and hides untitled icons from assistive technology', () => {
    const { container, rerender } = render(<Icon name={'no-such-icon' as IconName} />);
    expect(container).toBeEmptyDOMElement();
    rerender(<Icon name="flow" />);
    const svg = container.querySelector('svg')!;
    expect(svg).toHaveAttribute('aria-hidden', 'true');
    expect(svg).toHaveAttribute('width', '24');
    rerender(<Icon name="flow" size={12} title="Flow" />);
    expect(screen.getByRole('img', { name: 'Flow' })).toHaveAttribute('width', '12');
  });

  it('CatalogIcon maps known emoji to icons and shows others as hidden text', () => {
    const { container, rerender } = render(<CatalogIcon emoji="🩺" />);
    expect(container.querySelector('svg')).toHaveAttribute('width', '16');
    rerender(<CatalogIcon emoji="🦄" />);
    expect(container.querySelector('svg')).toBeNull();
    expect(screen.getByText('🦄')).toHaveAttribute('aria-hidden', 'true');
  });
});

describe('ErrorBoundary', () => {
  function Boom(): never {
    throw new Error('kaput');
  }
  it('shows the failure in place of the view and recovers when the reset key changes', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { rerender } = render(
      <ErrorBoundary label="Flow" resetKey="flow">
        <Boom />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('alert')).toHaveTextContent('Flow failed to render');
    expect(screen.getByRole('alert')).toHaveTextContent('kaput');
    rerender(
      <ErrorBoundary label="Chat" resetKey="chat">
        <p>fine</p>
      </ErrorBoundary>,
    );
    expect(screen.getByText('fine')).toBeInTheDocument();
  });
});
