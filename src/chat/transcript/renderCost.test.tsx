import { act, render } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { ChatTurn } from '../../api';
import { TranscriptList } from './TranscriptList';
import { TurnView } from './TurnView';

// Counts how often each text reaches the Markdown renderer.
const renders = vi.hoisted(() => new Map<string, number>());
vi.mock('../markdown/Markdown', async (importOriginal) => {
  const real = await importOriginal<typeof import('../markdown/Markdown')>();
  return {
    Markdown: (p: { text: string }) => {
      renders.set(p.text, (renders.get(p.text) ?? 0) + 1);
      return <real.Markdown {...p} />;
    },
  };
});

describe('rendering cost', () => {
  it('re-renders only the turn a delta patches', () => {
    const turns: ChatTurn[] = [
      { id: 'a0', role: 'assistant', content: 'first reply' },
      { id: 'a1', role: 'assistant', content: 'settled **reply**' },
      { id: 'a2', role: 'assistant', content: 'stream', pending: true },
    ];
    let push: (t: ChatTurn[]) => void = () => {};
    const noop = () => {};
    const label = (id?: string) => id ?? '';
    function Chat() {
      const [list, setList] = useState(turns);
      push = setList;
      return (
        <TranscriptList
          turns={list}
          renderTurn={(t, i) => (
            <TurnView
              turn={t}
              isLast={i === list.length - 1}
              busy
              onRegenerate={noop}
              systemLabelForId={label}
            />
          )}
        />
      );
    }
    render(<Chat />);
    expect(renders.get('settled **reply**')).toBe(1);
    act(() => push([turns[0]!, turns[1]!, { ...turns[2]!, content: 'stream more' }]));
    act(() => push([turns[0]!, turns[1]!, { ...turns[2]!, content: 'stream more and more' }]));
    expect(renders.get('stream more and more')).toBe(1);
    expect(renders.get('first reply')).toBe(1);
    expect(renders.get('settled **reply**')).toBe(1);
  });
});
