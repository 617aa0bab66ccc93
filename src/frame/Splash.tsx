/** The boot splash; index.html shows the same markup before the script runs. */
export function Splash({ text = 'Starting tovi…' }: { text?: string }) {
  return (
    <div className="splash" role="status" aria-live="polite">
      <div className="splash__mark" aria-hidden="true" />
      <p className="splash__text">{text}</p>
    </div>
  );
}

export function BootFailure({ message, onRetry }: { message: string; onRetry: () => void }) {
  return (
    <main className="boot-failure">
      <div role="alert" className="boot-failure__box">
        <h1 className="boot-failure__title">tovi could not start</h1>
        <p className="boot-failure__message">{message}</p>
      </div>
      <button type="button" className="btn btn--primary" onClick={onRetry}>
        Try again
      </button>
    </main>
  );
}
