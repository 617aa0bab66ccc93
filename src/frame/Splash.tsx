import { resolveBridgeBase } from '../api';
import { hasNativeBridge } from '../native';

/** The boot splash; index.html shows the same markup before the script runs. */
export function Splash({ text = 'Starting tovi…' }: { text?: string }) {
  return (
    <div className="splash" role="status" aria-live="polite">
      <div className="splash__mark" aria-hidden="true" />
      <p className="splash__text">{text}</p>
    </div>
  );
}

/** The demo of this very page: its own address with `?demo=1`. */
export function demoAddress(loc: Pick<Location, 'origin' | 'pathname'> = location): string {
  return `${loc.origin}${loc.pathname}?demo=1`;
}

export function BootFailure({
  message,
  noBridge,
  onRetry,
}: {
  message: string;
  /** Nothing that speaks the bridge's API answered at its address. */
  noBridge?: boolean;
  onRetry: () => void;
}) {
  // In a plain browser the likely cause is a page opened without a bridge
  // behind it; the shell starts its bridge itself and says so on its own page.
  const explain = noBridge && !hasNativeBridge();
  return (
    <main className="boot-failure">
      <div role="alert" className="boot-failure__box">
        <h1 className="boot-failure__title">tovi could not start</h1>
        {explain && (
          <p className="boot-failure__why">
            No tovi bridge answered at {resolveBridgeBase()}. To try tovi without one, open the
            demo: <a href={demoAddress()}>{demoAddress()}</a>
          </p>
        )}
        <p className="boot-failure__message">{message}</p>
      </div>
      <button type="button" className="btn btn--primary" onClick={onRetry}>
        Try again
      </button>
    </main>
  );
}
