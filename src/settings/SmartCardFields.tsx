import { useRef } from 'react';
import { Icon } from '../kit';
import type { SAPConnections } from './useSAPConnections';
import { NO_MODULE_HINT, tokenButtonText } from './smartCard';

/** The client-certificate half of the connect form. */
export function SmartCardFields({ sap }: { sap: SAPConnections }) {
  const { draft, source } = sap;
  const pkcs11 = source === 'pkcs11';
  const module = (draft.clientCertPKCS11Module ?? '').trim();
  const label = (draft.clientCertPKCS11TokenLabel ?? '').trim();
  // The summary names the detection rule; a module found without one is shown in the fields.
  const summary = pkcs11 && module !== '' && !!sap.detectedSource && !sap.manualOverride;
  const hint =
    pkcs11 && module === '' && !sap.detecting && sap.detectedSource === null && sap.gateShut;
  const tr = sap.tokenResult;
  // "Change" removes itself with the summary; focus follows to the field it reveals.
  const focusModule = useRef(false);

  return (
    <div className="settings__smartcard">
      <label className="settings__field">
        <span>Certificate source</span>
        <select value={source} onChange={(e) => sap.changeSource(e.target.value)}>
          <option value="winstore">Windows Store</option>
          <option value="pkcs11">PKCS#11 token</option>
        </select>
      </label>

      {summary && (
        <div className="settings__field">
          <span>Smart card</span>
          <div className="settings__banner settings__banner--ok" role="status">
            <Icon name="check" size={16} />
            <span>
              🔑 Smart card detected: {sap.detectedSource} @ {module}
              {label ? ` · token: ${label}` : ''}
            </span>
            <button
              type="button"
              className="btn btn--ghost"
              onClick={() => {
                focusModule.current = true;
                sap.chooseManually();
              }}
            >
              Change
            </button>
          </div>
        </div>
      )}
      {hint && (
        <div className="settings__banner settings__banner--info" role="status">
          <Icon name="info" size={16} />
          <span>{NO_MODULE_HINT}</span>
        </div>
      )}
      {pkcs11 && (
        <label className="settings__field">
          <span>Smart-card PIN</span>
          <input
            type="password"
            autoComplete="off"
            value={sap.pin}
            placeholder="PIN — used once, never stored"
            onChange={(e) => sap.setPin(e.target.value)}
          />
        </label>
      )}

      <details
        className="settings__advanced"
        open={sap.advancedOpen}
        onToggle={(e) => sap.setAdvancedOpen((e.currentTarget as HTMLDetailsElement).open)}
      >
        <summary>Advanced connection settings</summary>
        {pkcs11 && !summary && (
          <>
            <label className="settings__field">
              <span>PKCS#11 module</span>
              <input
                ref={(el) => {
                  if (el && focusModule.current) {
                    focusModule.current = false;
                    el.focus();
                  }
                }}
                value={draft.clientCertPKCS11Module ?? ''}
                placeholder="/Library/OpenSC/lib/opensc-pkcs11.so"
                onChange={(e) => sap.editModule(e.target.value)}
              />
            </label>
            <label className="settings__field">
              <span>Token label</span>
              <input
                value={draft.clientCertPKCS11TokenLabel ?? ''}
                placeholder="Click Discover token labels"
                onChange={(e) => sap.updateSAPDraft({ clientCertPKCS11TokenLabel: e.target.value })}
              />
            </label>
          </>
        )}
        {pkcs11 && (
          <div className="settings__field">
            <span>Token labels</span>
            <div>
              <button
                type="button"
                className="btn"
                disabled={sap.tokenBusy || module === ''}
                onClick={() => void sap.discoverPKCS11Tokens()}
              >
                {sap.tokenBusy ? 'Discovering...' : 'Discover token labels'}
              </button>
            </div>
            {/* Mounted before the first result so that screen readers announce it. */}
            <div role="status" aria-live="polite">
              {tr && (
                <div
                  className={`settings__banner ${tr.ok ? 'settings__banner--ok' : 'settings__banner--error'}`}
                >
                  <Icon name={tr.ok ? 'check' : 'error'} size={16} />
                  <span>{tr.msg}</span>
                  {(tr.tokens ?? [])
                    .filter((t) => t.label)
                    .map((t) => (
                      <button
                        key={`${t.slot}-${t.label}`}
                        type="button"
                        className="btn btn--ghost"
                        onClick={() => sap.pickToken(t.label)}
                      >
                        {tokenButtonText(t)}
                      </button>
                    ))}
                </div>
              )}
            </div>
          </div>
        )}
        {!pkcs11 && (
          <label className="settings__field">
            <span>Certificate Thumbprint (optional)</span>
            <input
              value={draft.clientCertThumbprint ?? ''}
              placeholder="leave blank for Windows auto-select"
              onChange={(e) => sap.updateSAPDraft({ clientCertThumbprint: e.target.value })}
            />
          </label>
        )}
        <label className="settings__field">
          <span>
            {pkcs11 ? 'Certificate object label (optional)' : 'Certificate Subject (CN, optional)'}
          </span>
          <input
            value={draft.clientCertSubject ?? ''}
            placeholder={
              pkcs11 ? 'Only if your token holds multiple certificates' : 'optional CN substring'
            }
            onChange={(e) => sap.updateSAPDraft({ clientCertSubject: e.target.value })}
          />
        </label>
        <p className="settings__hint">
          {pkcs11
            ? 'The token label selects the smart-card token. The certificate object label selects the certificate/key pair only when your token has more than one.'
            : 'Leave both blank to use the inserted smart-card certificate automatically. The PIN is entered in the Windows dialog on connect and is never stored.'}
        </p>
      </details>
    </div>
  );
}
