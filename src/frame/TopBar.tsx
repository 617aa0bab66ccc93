import type { ReactNode } from 'react';
import { Icon } from '../kit';

/** Apple platforms name the shortcut with ⌘; every other one with Ctrl. */
export function isApplePlatform(
  nav: Pick<Navigator, 'platform' | 'userAgent'> = navigator,
): boolean {
  return /Mac|iPhone|iPad|iPod/.test(nav.platform || nav.userAgent);
}

export interface TopBarProps {
  title: string;
  onOpenCommands: () => void;
  /** Shown in developer mode. */
  onToggleConsole?: () => void;
  consoleOpen?: boolean;
  status: ReactNode;
  /** Whether the shortcut shows as ⌘ K; detected from the platform when absent. */
  apple?: boolean;
}

export function TopBar({
  title,
  onOpenCommands,
  onToggleConsole,
  consoleOpen,
  status,
  apple = isApplePlatform(),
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
          title={apple ? 'Command palette (Cmd+K)' : 'Command palette (Ctrl+K)'}
          onClick={onOpenCommands}
        >
          <kbd className="topbar__kbd" aria-hidden="true">
            {apple ? (
              <>
                <Icon name="command" size={14} /> K
              </>
            ) : (
              'Ctrl K'
            )}
          </kbd>
        </button>
      </div>
    </header>
  );
}
