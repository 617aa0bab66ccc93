import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Suspense } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ErrorBoundary } from './ErrorBoundary';
import { lazyPart, whenIdle } from './lazyPart';

const Greeting = ({ name }: { name: string }) => <p>Hello {name}</p>;

function mount(Part: ReturnType<typeof lazyPart<{ name: string }>>) {
  return render(
    <ErrorBoundary label="Greeting">
      <Suspense fallback={<p>Loading…</p>}>
        <Part name="Ada" />
      </Suspense>
    </ErrorBoundary>,
  );
}

describe('lazyPart', () => {
  it('a failed load shows the boundary, and "Try again" loads anew', async () => {
    const load = vi
      .fn<() => Promise<typeof Greeting>>()
      .mockRejectedValueOnce(new Error('chunk unreachable'))
      .mockResolvedValue(Greeting);
    const Part = lazyPart(load);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    mount(Part);
    expect(await screen.findByText('Greeting failed to render')).toBeInTheDocument();
    expect(screen.getByText('chunk unreachable')).toBeInTheDocument();
    // The failure is kept until asked: no load loop behind the error.
    await new Promise((r) => setTimeout(r, 50));
    expect(load).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Hello Ada')).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('preload fetches once, swallows a failure, and the render after it fetches again', async () => {
    const load = vi
      .fn<() => Promise<typeof Greeting>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue(Greeting);
    const Part = lazyPart(load);
    Part.preload();
    await Promise.resolve();
    await Promise.resolve();
    mount(Part);
    expect(await screen.findByText('Hello Ada')).toBeInTheDocument();
    Part.preload();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('once preloaded, the first render draws the part without a fallback', async () => {
    const Part = lazyPart(async () => Greeting);
    Part.preload();
    await new Promise((r) => setTimeout(r, 0));
    mount(Part);
    expect(screen.getByText('Hello Ada')).toBeInTheDocument();
    expect(screen.queryByText('Loading…')).toBeNull();
  });
});

describe('whenIdle', () => {
  it('runs the task later, and never once cancelled, with or without an idle callback', () => {
    vi.useFakeTimers();
    try {
      const ran: string[] = [];
      whenIdle(() => ran.push('kept'));
      const cancel = whenIdle(() => ran.push('cancelled'));
      cancel();
      expect(ran).toEqual([]);
      vi.runAllTimers();
      expect(ran).toEqual(['kept']);

      const queued = new Map<number, () => void>();
      vi.stubGlobal('requestIdleCallback', (task: () => void) => {
        queued.set(queued.size + 1, task);
        return queued.size;
      });
      vi.stubGlobal('cancelIdleCallback', (id: number) => queued.delete(id));
      whenIdle(() => ran.push('idle'));
      whenIdle(() => ran.push('idle, cancelled'))();
      for (const task of queued.values()) task();
      expect(ran).toEqual(['kept', 'idle']);
    } finally {
      vi.unstubAllGlobals();
      vi.useRealTimers();
    }
  });
});
