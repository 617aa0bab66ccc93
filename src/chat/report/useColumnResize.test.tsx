import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  clampWidth,
  splitColumnMax,
  useColumnResize,
  type ColumnResizeOptions,
} from './useColumnResize';

function Harness(props: ColumnResizeOptions) {
  const { width, dragging, handleProps } = useColumnResize(props);
  return (
    <div>
      <div {...handleProps} data-testid="h" />
      <output data-testid="w">{width}</output>
      <output data-testid="d">{String(dragging)}</output>
    </div>
  );
}
const width = () => Number(screen.getByTestId('w').textContent);
const handle = () => screen.getByTestId('h');

afterEach(() => localStorage.clear());

describe('clampWidth', () => {
  it.each([
    [500, 500],
    [100, 360],
    [5000, 1200],
    [Number.NaN, 360],
    [Number.POSITIVE_INFINITY, 1200],
    [Number.NEGATIVE_INFINITY, 360],
  ])('%s → %s', (w, want) => {
    expect(clampWidth(w)).toBe(want);
  });

  it('sizes the split column from its container', () => {
    expect(splitColumnMax(1400)).toBe(1024);
    expect(splitColumnMax(680)).toBe(360);
    expect(splitColumnMax(3000)).toBe(1200);
  });
});

describe('useColumnResize', () => {
  it.each([
    ['9999', 1200],
    ['abc', 560],
    ['', 560],
    ['400', 400],
    ['100', 360],
  ])('stored %j starts at %s', (stored, want) => {
    localStorage.setItem('k', stored);
    render(<Harness storageKey="k" />);
    expect(width()).toBe(want);
    expect(localStorage.getItem('k')).toBe(String(want));
  });

  it('survives storage that throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    render(<Harness storageKey="k" />);
    expect(width()).toBe(560);
    fireEvent.keyDown(handle(), { key: 'ArrowLeft' });
    expect(width()).toBe(576);
  });

  it.each([
    [true, 'ArrowLeft', false, 576],
    [true, 'ArrowLeft', true, 624],
    [true, 'ArrowRight', false, 544],
    [true, 'Home', false, 1200],
    [true, 'End', false, 360],
    [false, 'ArrowRight', false, 576],
    [false, 'Home', false, 360],
    [false, 'End', false, 1200],
  ])('invert=%s key %s (shift %s) gives %s', (invert, key, shiftKey, want) => {
    render(<Harness invert={invert} />);
    fireEvent.keyDown(handle(), { key, shiftKey });
    expect(width()).toBe(want);
  });

  it('describes the handle as a labelled vertical separator', () => {
    render(<Harness label="Resize specification" initial={460} />);
    const h = screen.getByRole('separator', { name: 'Resize specification' });
    expect(h).toHaveAttribute('aria-orientation', 'vertical');
    expect(h).toHaveAttribute('aria-valuenow', '460');
    expect(h).toHaveAttribute('tabindex', '0');
  });

  it('drags with the primary button, clamps to max and ends on release', () => {
    render(<Harness storageKey="k" max={1024} />);
    fireEvent.pointerDown(handle(), { button: 0, clientX: 1000 });
    expect(screen.getByTestId('d').textContent).toBe('true');
    fireEvent.pointerMove(window, { clientX: 900, buttons: 1 });
    expect(width()).toBe(660);
    fireEvent.pointerMove(window, { clientX: -500, buttons: 1 });
    expect(width()).toBe(1024);
    fireEvent.pointerUp(window);
    expect(screen.getByTestId('d').textContent).toBe('false');
    fireEvent.pointerMove(window, { clientX: 2000, buttons: 1 });
    expect(width()).toBe(1024);
    expect(localStorage.getItem('k')).toBe('1024');
  });

  it('ignores other buttons and ends a drag released outside the window', () => {
    render(<Harness />);
    fireEvent.pointerDown(handle(), { button: 2, clientX: 100 });
    expect(screen.getByTestId('d').textContent).toBe('false');
    fireEvent.pointerDown(handle(), { button: 0, clientX: 100 });
    fireEvent.pointerMove(window, { clientX: 0, buttons: 0 });
    expect(width()).toBe(560);
    expect(screen.getByTestId('d').textContent).toBe('false');
  });

  it('pulls the width back inside when max shrinks', () => {
    const { rerender } = render(<Harness initial={900} />);
    expect(width()).toBe(900);
    act(() => rerender(<Harness initial={900} max={700} />));
    expect(width()).toBe(700);
  });
});
