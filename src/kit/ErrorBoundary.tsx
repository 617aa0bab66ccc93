import { Component, type ErrorInfo, type ReactNode } from 'react';
import { retryLoad } from './lazyPart';

export interface ErrorBoundaryProps {
  children: ReactNode;
  /** What to show instead; receives the error and a reset. */
  fallback?: (error: Error, reset: () => void) => ReactNode;
  /** Label of the area, used in the default fallback ("<label> failed to render"). */
  label?: string;
  onError?: (error: Error, info: ErrorInfo) => void;
  /** A change of this value clears a caught error (e.g. the view id). */
  resetKey?: unknown;
}

interface State {
  error: Error | null;
  key: unknown;
}

/** Keeps one broken view from blanking the whole application. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, State> {
  state: State = { error: null, key: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  static getDerivedStateFromProps(props: ErrorBoundaryProps, state: State): Partial<State> | null {
    if (props.resetKey !== state.key) return { key: props.resetKey, error: null };
    return null;
  }

  componentDidCatch(error: Error, info: ErrorInfo): void {
    this.props.onError?.(error, info);
  }

  reset = (): void => {
    // A part whose chunk failed to load is fetched again on this render.
    retryLoad(this.state.error);
    this.setState({ error: null });
  };

  render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    if (this.props.fallback) return this.props.fallback(error, this.reset);
    return (
      <div role="alert" className="error-boundary">
        <p className="error-boundary__title">{`${this.props.label ?? 'This view'} failed to render`}</p>
        <p className="error-boundary__message">{error.message}</p>
        <button type="button" className="btn" onClick={this.reset}>
          Try again
        </button>
      </div>
    );
  }
}
