// References of the streaming benchmark, fed the same deltas at the same rate as the
// application: `?mode=transcript` is the transcript alone (the list and its turns in the
// chat's own scrolling box, of the chat's size, following the bottom); `?mode=bare` is one
// growing text node, the floor of any rendering.
import { useLayoutEffect, useRef, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../src/styles/index.css';
import '../../../src/chat/chat.css';
import '../../../src/chat/view/chat.css';
import type { ChatTurn } from '../../../src/api';
import { TranscriptList } from '../../../src/chat/transcript/TranscriptList';
import { TurnView } from '../../../src/chat/transcript/TurnView';

declare global {
  interface Window {
    __benchReply?: { count: number; done: boolean };
    __start?: (deltas: number, rate: number) => void;
  }
}

const WORDS = 'the company code 1000 posts to ledger 0L and the fiscal year variant K4 '.split(' ');
const pieceAt = (i: number) => (i % 40 === 39 ? '\n\n' : '') + WORDS[i % WORDS.length] + ' ';

function feed(deltas: number, rate: number, write: (piece: string) => void, end: () => void) {
  const progress = { count: 0, done: false };
  window.__benchReply = progress;
  const timer = setInterval(() => {
    if (progress.count >= deltas) {
      clearInterval(timer);
      progress.done = true;
      end();
      return;
    }
    write(pieceAt(progress.count++));
  }, 1000 / rate);
}

const noop = () => {};
const label = (id?: string) => id ?? '';

function Transcript() {
  const [turns, setTurns] = useState<ChatTurn[]>([
    { id: 'u', role: 'user', content: 'go' },
    { id: 'a', role: 'assistant', content: '', pending: true },
  ]);
  const scroll = useRef<HTMLDivElement>(null);
  window.__start = (deltas, rate) =>
    feed(
      deltas,
      rate,
      (piece) => setTurns(([u, a]) => [u!, { ...a!, content: a!.content + piece }]),
      () => setTurns(([u, a]) => [u!, { ...a!, pending: false }]),
    );
  useLayoutEffect(() => {
    const el = scroll.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [turns]);
  return (
    <div style={{ height: 640, width: 900, display: 'flex', flexDirection: 'column' }}>
      <div className="chat-view__transcript-box">
        <div ref={scroll} className="chat-view__transcript">
          <TranscriptList
            turns={turns}
            scrollRef={scroll}
            renderTurn={(t, i) => (
              <TurnView
                turn={t}
                isLast={i === turns.length - 1}
                busy
                onRegenerate={noop}
                systemLabelForId={label}
              />
            )}
          />
        </div>
      </div>
    </div>
  );
}

const mode = new URLSearchParams(location.search).get('mode');
const root = document.getElementById('root')!;
if (mode === 'bare') {
  const box = document.createElement('div');
  box.style.cssText = 'white-space:pre-wrap;width:900px';
  const text = document.createTextNode('');
  box.appendChild(text);
  root.appendChild(box);
  window.__start = (deltas, rate) => feed(deltas, rate, (p) => text.appendData(p), noop);
} else {
  createRoot(root).render(<Transcript />);
}
document.title = 'ready';
