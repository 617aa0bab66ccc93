import type { ReactNode } from 'react';
import { Icon } from '../kit';

export interface TopBarProps {
  title: string;
  onOpenCommands: () => void;
  /** Shown in developer mode. */
  onToggleConsole?: () => void;
  consoleOpen?: boolean;
  status: ReactNode;
}

export function TopBar({
  title,
  onOpenCommands,
  onToggleConsole,
  consoleOpen,
  status,
}: TopBarProps) {
  return (
    <header className="topbar">
      <div className="topbar__brand">
        <span className="topbar__logo" aria-hidden="true">
          <Icon name="hero" size={18} />
        </span>
        <span className="topbar__name">tovi</span>
        <span className="topbar__sep" aria-hidden="true">
          /
        </span>
        <h1 className="topbar__title">{title}</h1>
      </div>
      <div className="topbar__right">
        {status}
        {onToggleConsole && (
          <button
            type="button"
            className="btn btn--ghost btn--icon"
            aria-label="Debug console"
            aria-pressed={consoleOpen}
            title="Debug console"
            onClick={onToggleConsole}
          >
            <Icon name="debug" size={16} />
          </button>
        )}
        <button
          type="button"
          className="btn btn--ghost topbar__commands"
          aria-label="Command palette"
          aria-keyshortcuts="Control+K Meta+K"
          title="Command palette (Ctrl+K)"
          onClick={onOpenCommands}
        >
          <Icon name="command" size={16} />
          <kbd className="topbar__kbd" aria-hidden="true">
            Ctrl K
          </kbd>
        </button>
      </div>
    </header>
  );
}
