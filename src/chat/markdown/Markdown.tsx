import { Fragment, memo, useRef, type ReactNode } from 'react';
import { CopyButton } from '../../kit';
import { parseMarkdown, type MdBlock, type MdParse } from './blocks';
import { parseInline, type InlineNode } from './inline';
import { breakLongRuns } from './wrap';

function renderInline(nodes: InlineNode[], breaks: boolean): ReactNode[] {
  return nodes.map((n, i) => {
    switch (n.kind) {
      case 'text':
        return breaks && n.text.includes('\n') ? (
          <Fragment key={i}>{withBreaks(n.text)}</Fragment>
        ) : (
          <Fragment key={i}>{breakLongRuns(n.text)}</Fragment>
        );
      case 'code':
        return <code key={i}>{breakLongRuns(n.text)}</code>;
      case 'link':
        return (
          <a
            key={i}
            href={n.href}
            target="_blank"
            rel="noopener noreferrer"
            referrerPolicy="no-referrer"
          >
            {renderInline(n.children, breaks)}
          </a>
        );
      case 'bold':
        return <strong key={i}>{renderInline(n.children, breaks)}</strong>;
      case 'italic':
        return <em key={i}>{renderInline(n.children, breaks)}</em>;
      default: {
        const never: never = n;
        return never;
      }
    }
  });
}

function withBreaks(text: string): ReactNode[] {
  const parts = text.split('\n');
  const out: ReactNode[] = [];
  parts.forEach((p, i) => {
    if (i > 0) out.push(<br key={`br${i}`} />);
    if (p) out.push(<Fragment key={`t${i}`}>{breakLongRuns(p)}</Fragment>);
  });
  return out;
}

const inline = (text: string, breaks = false) => renderInline(parseInline(text), breaks);

function ReportCard({ title, streaming }: { title: string | null; streaming: boolean }) {
  const label = streaming
    ? title
      ? `Building report: ${title}…`
      : 'Building your report…'
    : title
      ? `Built report: ${title}`
      : 'Built your report';
  return (
    <div
      className={`md-report${streaming ? ' md-report--streaming' : ''}`}
      role="status"
      aria-live="polite"
      aria-busy={streaming}
    >
      <span className="md-report__dot" aria-hidden="true" />
      <span className="md-report__label">{label}</span>
      {!streaming && <span className="md-report__hint">View in preview</span>}
    </div>
  );
}

function CodeBlock({ text }: { text: string }) {
  const shown = text.endsWith('\n') ? text.slice(0, -1) : text;
  return (
    <div className="md-code">
      <pre>
        <code>{shown}</code>
      </pre>
      <CopyButton className="md-code__copy" label="copy code" getText={() => shown} />
    </div>
  );
}

/** One block; settled blocks keep their object identity across parses, so memo skips them. */
const BlockView = memo(function BlockView({ block }: { block: MdBlock }) {
  switch (block.kind) {
    case 'heading': {
      const H = `h${block.level}` as const;
      return <H>{inline(block.text)}</H>;
    }
    case 'hr':
      return <hr />;
    case 'quote':
      return <blockquote>{inline(block.text)}</blockquote>;
    case 'ul':
      return (
        <ul>
          {block.items.map((it, i) => (
            <li key={i}>{inline(it)}</li>
          ))}
        </ul>
      );
    case 'ol':
      return (
        <ol>
          {block.items.map((it, i) => (
            <li key={i}>{inline(it)}</li>
          ))}
        </ol>
      );
    case 'paragraph':
      return <p>{inline(block.text, true)}</p>;
    case 'code':
      return <CodeBlock text={block.text} />;
    case 'report':
      return <ReportCard title={block.title} streaming={block.streaming} />;
    default: {
      const never: never = block;
      return never;
    }
  }
});

/** The blocks a streaming reply can no longer change: one memo check instead of one per block. */
const SettledBlocks = memo(function SettledBlocks({ blocks }: { blocks: readonly MdBlock[] }) {
  return (
    <>
      {blocks.map((b, i) => (
        <BlockView key={i} block={b} />
      ))}
    </>
  );
});

const NO_BLOCKS: readonly MdBlock[] = [];

/**
 * Renders model or document text from a small Markdown subset. Every piece of
 * input becomes a text node: no markup is ever built from the input.
 */
export const Markdown = memo(function Markdown({ text }: { text: string }) {
  const cache = useRef<MdParse | null>(null);
  const settledRef = useRef<readonly MdBlock[]>(NO_BLOCKS);
  const parsed = parseMarkdown(text, cache.current);
  cache.current = parsed;
  const n = parsed.resumeCount;
  let settled = settledRef.current;
  // A parse either keeps a prefix of the same block objects or makes all anew.
  if (
    settled.length !== n ||
    (n > 0 && (settled[0] !== parsed.blocks[0] || settled[n - 1] !== parsed.blocks[n - 1]))
  ) {
    settled = n === 0 ? NO_BLOCKS : parsed.blocks.slice(0, n);
    settledRef.current = settled;
  }
  return (
    <div className="md">
      <SettledBlocks blocks={settled} />
      {parsed.blocks.slice(n).map((b, i) => (
        <BlockView key={`t${n + i}`} block={b} />
      ))}
    </div>
  );
});
