export interface ProposedCode {
  file: string;
  content: string;
}

const trimTrailingNewlines = (s: string) => s.replace(/\n+$/, '');

/** The body of the last complete "spec" block; an unterminated block proposes nothing. */
export function parseSpecBlock(text: string): string | null {
  if (!text) return null;
  const re = /```spec[^\n]*\n([\s\S]*?)```/g;
  let last: string | null = null;
  for (let m = re.exec(text); m; m = re.exec(text)) last = trimTrailingNewlines(m[1]!);
  return last;
}

/** Every complete "code" block that names its file, in order; others are ignored. */
export function parseCodeBlocks(text: string): ProposedCode[] {
  if (!text) return [];
  const re = /```code[^\n]*?(?:^|[^\w-])file=(?:"([^"\n]+)"|'([^'\n]+)')[^\n]*\n([\s\S]*?)```/g;
  const out: ProposedCode[] = [];
  for (let m = re.exec(text); m; m = re.exec(text)) {
    out.push({ file: (m[1] ?? m[2])!, content: trimTrailingNewlines(m[3]!) });
  }
  return out;
}

/**
 * Why a proposed path may not be written into the project, or null when it is a
 * plain relative path. The model's text is untrusted: nothing may leave the folder.
 */
export function unsafeProjectPath(path: string): string | null {
  if (path.trim() === '') return 'empty path';
  if (path.includes('\0')) return 'contains a NUL character';
  if (path.includes('\\')) return 'contains a backslash';
  if (path.startsWith('/')) return 'absolute path';
  if (/^[A-Za-z]:/.test(path)) return 'drive letter';
  if (path.split('/').includes('..')) return 'contains ".."';
  return null;
}
