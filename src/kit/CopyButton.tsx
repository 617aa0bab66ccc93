import { useEffect, useRef, useState } from 'react';
import { Icon } from './Icon';

export const COPY_CONFIRM_MS = 1200;

export interface CopyButtonProps {
  getText: () => string;
  /** Accessible name. */
  label: string;
  className?: string;
  icon?: boolean;
}

export function CopyButton({ getText, label, className, icon = false }: CopyButtonProps) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const onClick = async () => {
    try {
      const clip = navigator.clipboard;
      if (!clip) return;
      await clip.writeText(getText());
    } catch {
      // An unavailable or refusing clipboard is not worth an error on screen.
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPY_CONFIRM_MS);
  };

  const cls = `btn btn--ghost copy-btn${icon ? ' btn--icon' : ''}${copied ? ' is-copied' : ''}${
    className ? ` ${className}` : ''
  }`;
  return (
    <button type="button" className={cls} aria-label={label} title={label} onClick={onClick}>
      {icon ? (
        <Icon name={copied ? 'check' : 'copy'} size={14} />
      ) : copied ? (
        // The tick carries the success colour (3:1 suffices for a glyph); the word keeps the
        // button's ink, which reads at 4.5:1 in every theme.
        <span className="copy-btn__label">
          <span className="copy-btn__tick">✓</span> copied
        </span>
      ) : (
        'copy'
      )}
      <span className="visually-hidden" aria-live="polite">
        {copied ? 'Copied' : ''}
      </span>
    </button>
  );
}
