import { useId, type ReactNode, type RefObject } from 'react';
import { Icon } from './Icon';
import { Overlay } from './Overlay';

export interface DialogProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  children?: ReactNode;
  /** Buttons row at the bottom. */
  footer?: ReactNode;
  /** Glyph shown before the title. */
  headIcon?: ReactNode;
  describedBy?: string;
  /** Accessible name of the close button in the head; no close button when absent. */
  closeLabel?: string;
  className?: string;
  initialFocus?: RefObject<HTMLElement | null>;
  role?: 'dialog' | 'alertdialog';
}

/** A centred modal with a heading, a body and a footer. */
export function Dialog({
  open,
  onClose,
  title,
  children,
  footer,
  headIcon,
  describedBy,
  closeLabel,
  className,
  initialFocus,
  role,
}: DialogProps) {
  const titleId = useId();
  return (
    <Overlay
      open={open}
      onClose={onClose}
      role={role}
      labelledBy={titleId}
      describedBy={describedBy}
      className={className ? `dialog ${className}` : 'dialog'}
      backdropClassName="overlay-backdrop--center"
      initialFocus={initialFocus}
    >
      <div className="dialog__head">
        {headIcon}
        <h2 id={titleId} className="dialog__title">
          {title}
        </h2>
        {closeLabel && (
          <button
            type="button"
            className="btn btn--ghost btn--icon"
            aria-label={closeLabel}
            title={closeLabel}
            onClick={onClose}
          >
            <Icon name="close" size={16} />
          </button>
        )}
      </div>
      {children !== undefined && <div className="dialog__body">{children}</div>}
      {footer !== undefined && <div className="dialog__foot">{footer}</div>}
    </Overlay>
  );
}
