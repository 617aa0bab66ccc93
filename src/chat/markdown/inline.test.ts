import { describe, expect, it } from 'vitest';
import { isSafeLinkTarget, parseInline, type InlineNode } from './inline';

/** Compact form: text as is, others as tag(children). */
function show(nodes: InlineNode[]): string {
  return nodes
    .map((n) => {
      switch (n.kind) {
        case 'text':
          return n.text;
        case 'code':
          return `code(${n.text})`;
        case 'link':
          return `link[${n.href}](${show(n.children)})`;
        case 'bold':
          return `b(${show(n.children)})`;
        case 'italic':
          return `i(${show(n.children)})`;
      }
    })
    .join('');
}

describe('parseInline', () => {
  it.each([
    ['bold', 'a **word** b', 'a b(word) b'],
    ['italic with asterisks', 'an *em* word', 'an i(em) word'],
    ['italic with underscores', 'an _em_ word', 'an i(em) word'],
    ['snake_case stays plain', 'call my_var_name now', 'call my_var_name now'],
    ['product with asterisks stays plain', '2*3*4 = 24', '2*3*4 = 24'],
    [
      'code keeps markup literally',
      'use `**x** [a](http://b)` here',
      'use code(**x** [a](http://b)) here',
    ],
    ['empty code is no code', 'a `` b', 'a `` b'],
    ['code never spans lines', 'a `x\ny` b', 'a `x\ny` b'],
    [
      'https link',
      'see [docs](https://example.com/a?b=1)',
      'see link[https://example.com/a?b=1](docs)',
    ],
    ['mailto link', '[mail](mailto:a@example.com)', 'link[mailto:a@example.com](mail)'],
    ['script scheme is literal', '[x](javascript:alert(1))', '[x](javascript:alert(1))'],
    ['data scheme is literal', '[x](data:text/html,hi)', '[x](data:text/html,hi)'],
    ['relative target is literal', '[x](/etc/passwd)', '[x](/etc/passwd)'],
    ['target with a blank is no link at all', '[x](https://a b)', '[x](https://a b)'],
    ['link text is parsed again', '[**bold** link](http://e.x)', 'link[http://e.x](b(bold) link)'],
    ['bold may span lines', '**a\nb**', 'b(a\nb)'],
    ['bold holds italic', '**a *b* c**', 'b(a i(b) c)'],
    ['earliest start wins', '*a* **b**', 'i(a) b(b)'],
    ['code wins a tie with a later rule', '`*a*`', 'code(*a*)'],
    ['unclosed markers stay text', '**a *b [c', '**a *b [c'],
    ['raw tags are text', '<script>alert(1)</script>', '<script>alert(1)</script>'],
  ])('%s', (_name, input, want) => {
    expect(show(parseInline(input))).toBe(want);
  });

  it('keeps every character of hostile input', () => {
    const hostile = '**a'.repeat(2000) + '['.repeat(2000) + '`'.repeat(2001) + '_x'.repeat(2000);
    const nodes = parseInline(hostile);
    const flat = (ns: InlineNode[]): number =>
      ns.reduce(
        (n, x) => n + (x.kind === 'text' || x.kind === 'code' ? x.text.length : flat(x.children)),
        0,
      );
    // Markers consumed by matches are the only characters that may go.
    expect(flat(nodes)).toBeGreaterThan(hostile.length / 2);
    expect(nodes.length).toBeGreaterThan(0);
  });
});

describe('isSafeLinkTarget', () => {
  it.each([
    ['https://example.com', true],
    ['HTTP://EXAMPLE.COM', true],
    ['mailto:x@example.com', true],
    ['javascript:alert(1)', false],
    [' javascript:alert(1)', false],
    ['JaVaScRiPt:alert(1)', false],
    ['vbscript:x', false],
    ['data:text/html;base64,AAAA', false],
    ['file:///etc/passwd', false],
    ['//evil.example', false],
    ['page.html', false],
    ['http://', false],
  ])('%s → %s', (target, safe) => {
    expect(isSafeLinkTarget(target)).toBe(safe);
  });
});
