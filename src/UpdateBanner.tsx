import { useState, type ReactNode } from 'react';
import { Icon } from './kit';
import type { UseUpdaterResult } from './useUpdater';
import './updateBanner.css';

/**
 * The frame's update notice under the top bar: a new version, its download, the
 * restart that finishes it, or why the install failed. Failed background checks
 * stay in the settings card, so an offline machine is not nagged every minute.
 */
export function UpdateBanner({ updater }: { updater: UseUpdaterResult | null }) {
  // The version whose notice the user put off ("Later"); a newer one shows again.
  const [later, setLater] = useState<string | null>(null);
  const [dismissedError, setDismissedError] = useState<string | null>(null);
  const s = updater?.status;

  let body: ReactNode = null;
  if (updater && s) {
    switch (s.kind) {
      case 'available':
        if (later !== s.update.version)
          body = (
            <>
              <Icon name="info" size={16} />
              <span className="update-banner__text">
                Version {s.update.version} is available.
                {s.update.notes ? (
                  <span className="update-banner__notes"> {s.update.notes}</span>
                ) : null}
              </span>
              <button
                type="button"
                className="btn btn--primary"
                onClick={() => void updater.install()}
              >
                Install and restart
              </button>
              <button
                type="button"
                className="btn btn--ghost"
                onClick={() => setLater(s.update.version)}
              >
                Later
              </button>
            </>
          );
        break;
      case 'installing': {
        const pct = Math.round(s.progress * 100);
        body = (
          <>
            <Icon name="spinner" size={16} />
            <span className="update-banner__text">
              Downloading version {s.update.version}… {pct}%
            </span>
            <div
              className="update-banner__bar"
              role="progressbar"
              aria-label="Update download"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={pct}
            >
              <div className="update-banner__fill" style={{ width: `${pct}%` }} />
            </div>
          </>
        );
        break;
      }
      case 'installed':
        body = (
          <>
            <Icon name="check" size={16} />
            <span className="update-banner__text">
              Version {s.update.version} is installed. Restart tovi to finish.
            </span>
            <button
              type="button"
              className="btn btn--primary"
              onClick={() => void updater.relaunch()}
            >
              Restart now
            </button>
          </>
        );
        break;
      case 'error':
        if (s.phase === 'install' && dismissedError !== s.message)
          body = (
            <>
              <Icon name="error" size={16} />
              <span className="update-banner__text">Update failed: {s.message}</span>
              <button type="button" className="btn" onClick={() => void updater.check()}>
                Check again
              </button>
              <button
                type="button"
                className="btn btn--ghost"
                onClick={() => setDismissedError(s.message)}
              >
                Dismiss
              </button>
            </>
          );
        break;
      case 'idle':
      case 'checking':
      case 'current':
        break;
      default: {
        const never: never = s;
        return never;
      }
    }
  }

  // The live region stays mounted so each new notice is announced.
  return (
    <div className="update-banner-slot" aria-live="polite">
      {body && (
        <div
          className={`banner update-banner${s?.kind === 'error' ? ' update-banner--error' : ''}`}
          role={s?.kind === 'error' ? 'alert' : 'status'}
        >
          {body}
        </div>
      )}
    </div>
  );
}
