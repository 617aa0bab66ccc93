import type { ReactNode } from 'react';
import { Icon } from './Icon';
import { Overlay } from './Overlay';

export interface DrawerProps {
  side?: 'right' | 'left';
  open: boolean;
  onClose: () => void;
  /** Id of the heading that names the drawer. */
  labelledBy?: string;
  closeLabel?: string;
  className?: string;
  children?: ReactNode;
}

/** A side panel over a light backdrop. */
export function Drawer({
  side = 'right',
  open,
  onClose,
  labelledBy,
  closeLabel = 'Close',
  className,
  children,
}: DrawerProps) {
  const cls = `drawer drawer--${side}${className ? ` ${className}` : ''}`;
  return (
    <Overlay
      open={open}
      onClose={onClose}
      labelledBy={labelledBy}
      className={cls}
      backdropClassName={`overlay-backdrop--light overlay-backdrop--${side}`}
    >
      <button
        type="button"
        className="btn btn--ghost btn--icon drawer__close"
        aria-label={closeLabel}
        title={closeLabel}
        onClick={onClose}
      >
        <Icon name="close" size={16} />
      </button>
      <div className="drawer__body">{children}</div>
    </Overlay>
  );
}
