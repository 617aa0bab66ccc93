import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Markdown } from './Markdown';

describe('Markdown', () => {
  it('shows raw tags as text and builds no markup from input', () => {
    const { container } = render(
      <Markdown text={'<script>window.__x=1</script> <b>bold?</b> <img src=x onerror=alert(1)>'} />,
    );
    expect(container.querySelector('script, b, img')).toBeNull();
    expect(container.textContent).toContain('<script>window.__x=1</script>');
    expect((window as { __x?: number }).__x).toBeUndefined();
  });

  it('writes links with target and rel, and leaves unsafe ones as text', () => {
    render(<Markdown text={'[ok](https://example.com) and [bad](javascript:alert(1))'} />);
    const link = screen.getByRole('link', { name: 'ok' });
    expect(link).toHaveAttribute('href', 'https://example.com');
    expect(link).toHaveAttribute('target', '_blank');
    expect(link).toHaveAttribute('rel', 'noopener noreferrer');
    expect(screen.queryByRole('link', { name: 'bad' })).toBeNull();
    expect(screen.getByText(/\[bad\]\(javascript:alert\(1\)\)/)).toBeInTheDocument();
  });

  it('renders blocks in order with line breaks in paragraphs', () => {
    const { container } = render(
      <Markdown text={'## Title\n\nline one\nline **two**\n\n3. a\n7. b\n\n> q1\n> q2'} />,
    );
    const md = container.querySelector('.md')!;
    expect([...md.children].map((c) => c.tagName)).toEqual(['H2', 'P', 'OL', 'BLOCKQUOTE']);
    expect(md.querySelector('p br')).not.toBeNull();
    expect(md.querySelector('p strong')!.textContent).toBe('two');
    expect(md.querySelectorAll('ol li')).toHaveLength(2);
    expect(md.querySelector('blockquote br')).toBeNull();
  });

  it('draws code with a copy control and one trailing line feed removed', () => {
    const { container } = render(<Markdown text={'```\nDATA x.\n\n```'} />);
    expect(container.querySelector('pre code')!.textContent).toBe('DATA x.');
    expect(screen.getByRole('button', { name: 'copy code' })).toHaveTextContent('copy');
  });

  it.each([
    ['```html-report title="Sales"\n<h1>x</h1>', 'Building report: Sales…', true],
    ['```html-report\n<h1>x</h1>', 'Building your report…', true],
    ['```html-report title="Sales"\n<h1>x</h1>\n```', 'Built report: Sales', false],
    ["```html-report title='Sales'\n```", 'Built report: Sales', false],
    ['```html-report\n<h1>x</h1>\n```', 'Built your report', false],
  ])('report card for %j', (text, label, streaming) => {
    render(<Markdown text={text} />);
    const card = screen.getByRole('status');
    expect(card).toHaveTextContent(label);
    expect(card).toHaveAttribute('aria-busy', String(streaming));
    expect(card.textContent!.includes('View in preview')).toBe(!streaming);
    expect(card.textContent).not.toContain('<h1>');
  });
});
