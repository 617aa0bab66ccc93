import { useRef, useState } from 'react';
import type { Client } from '../api';
import { downloadText } from './download';

export interface LoginLogDownloadButtonProps {
  client: Pick<Client, 'getLoginLog'>;
  systemId?: string;
  label?: string;
}

export function loginLogFileName(systemId?: string): string {
  return `${systemId || 'tovi'}-login.log`;
}

/** Fetches the SAP login log from the bridge and saves it as a text file. */
export function LoginLogDownloadButton({
  client,
  systemId,
  label = 'Download login log',
}: LoginLogDownloadButtonProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const busyRef = useRef(false);

  const run = async () => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError('');
    try {
      const log = await client.getLoginLog();
      downloadText(loginLogFileName(systemId), log.tail ?? '');
    } catch (err) {
      setError((err instanceof Error && err.message) || 'download failed');
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  return (
    <div className="login-log">
      <button type="button" className="btn btn--ghost" disabled={busy} onClick={() => void run()}>
        {busy ? 'Preparing…' : label}
      </button>
      {error && (
        <p className="login-log__error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
