import { useState } from 'react';
import type { UpdateStatus, UseUpdaterResult } from './useUpdater';

function statusText(s: UpdateStatus): string {
  switch (s.kind) {
    case 'idle':
      return '';
    case 'checking':
      return 'Checking for updates…';
    case 'current':
      return 'You are on the latest version.';
    case 'available':
      return `Version ${s.update.version} is available.`;
    case 'installing':
      return `Installing ${s.update.version}… ${Math.round(s.progress * 100)}%`;
    case 'installed':
      return `Version ${s.update.version} is installed. Restarting…`;
    case 'error':
      return s.phase === 'install'
        ? `Update failed: ${s.message}`
        : `Update check failed: ${s.message}`;
    default: {
      const never: never = s;
      return never;
    }
  }
}

/** The Updates section body: automatic checks, the private-channel token, the manual check. */
export function UpdatesCard({ updater }: { updater: UseUpdaterResult }) {
  const [token, setToken] = useState('');
  const [tokenError, setTokenError] = useState('');
  const s = updater.status;
  const text = statusText(s);

  const saveToken = async () => {
    setTokenError('');
    try {
      await updater.setToken(token);
      setToken('');
    } catch (err) {
      // The message comes from the shell's secret store, never from the token itself.
      setTokenError(err instanceof Error ? err.message : 'could not store the token');
    }
  };
  const removeToken = async () => {
    setTokenError('');
    try {
      await updater.clearToken();
    } catch (err) {
      setTokenError(err instanceof Error ? err.message : 'could not remove the token');
    }
  };

  return (
    <div className="settings__group updates-card">
      <label className="settings__check">
        <input
          type="checkbox"
          checked={updater.enabled}
          onChange={(e) => updater.setEnabled(e.target.checked)}
        />
        <span>Check for updates automatically</span>
      </label>

      <div className="settings__field">
        <label>
          <span>
            Private-channel token{updater.tokenSet ? ' (saved — re-type to replace)' : ''}
          </span>
          <input
            type="password"
            autoComplete="off"
            value={token}
            placeholder={updater.tokenSet ? 'token set' : 'paste the update token'}
            onChange={(e) => setToken(e.target.value)}
          />
        </label>
        <div className="settings__bar">
          <button
            type="button"
            className="btn"
            disabled={token.trim() === ''}
            onClick={() => void saveToken()}
          >
            Save token
          </button>
          {updater.tokenSet && (
            <button type="button" className="btn btn--ghost" onClick={() => void removeToken()}>
              Remove token
            </button>
          )}
        </div>
        {tokenError && (
          <p className="settings__error" role="alert">
            {tokenError}
          </p>
        )}
      </div>

      <div className="settings__actions">
        <button
          type="button"
          className="btn"
          disabled={s.kind === 'checking' || s.kind === 'installing'}
          onClick={() => void updater.check()}
        >
          Check for updates
        </button>
        {s.kind === 'available' && (
          <button type="button" className="btn btn--primary" onClick={() => void updater.install()}>
            Install and restart
          </button>
        )}
        {s.kind === 'installed' && (
          <button
            type="button"
            className="btn btn--primary"
            onClick={() => void updater.relaunch()}
          >
            Restart now
          </button>
        )}
      </div>
      {/* Mounted before the first check so that screen readers announce its outcome. */}
      <div role="status" aria-live="polite">
        {text && (
          <div className="settings__status">
            <p>{text}</p>
            {s.kind === 'available' && s.update.notes && (
              <p className="settings__muted">{s.update.notes}</p>
            )}
          </div>
        )}
      </div>
    </div>
  );
}
