import { useId, useRef, type ReactNode } from 'react';
import { Dialog } from './Dialog';
import { Icon } from './Icon';

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  message: ReactNode;
  confirmLabel?: string;
  cancelLabel?: string;
  tone?: 'default' | 'danger';
  onConfirm: () => void;
  onClose: () => void;
}

export function ConfirmDialog({
  open,
  title,
  message,
  confirmLabel = 'Confirm',
  cancelLabel = 'Cancel',
  tone = 'default',
  onConfirm,
  onClose,
}: ConfirmDialogProps) {
  const messageId = useId();
  const cancelRef = useRef<HTMLButtonElement>(null);
  const confirmRef = useRef<HTMLButtonElement>(null);
  const danger = tone === 'danger';
  return (
    <Dialog
      open={open}
      onClose={onClose}
      title={title}
      role="alertdialog"
      describedBy={messageId}
      className={danger ? 'confirm confirm--danger' : 'confirm'}
      headIcon={danger ? <Icon name="warning" size={18} className="confirm__glyph" /> : undefined}
      // A destructive action is never one Enter away.
      initialFocus={danger ? cancelRef : confirmRef}
      footer={
        <>
          <button ref={cancelRef} type="button" className="btn btn--ghost" onClick={onClose}>
            {cancelLabel}
          </button>
          <button
            ref={confirmRef}
            type="button"
            className={danger ? 'btn btn--danger' : 'btn btn--primary'}
            onClick={() => {
              onConfirm();
              onClose();
            }}
          >
            {danger && <Icon name="trash" size={14} />}
            {confirmLabel}
          </button>
        </>
      }
    >
      <div id={messageId} className="confirm__message">
        {message}
      </div>
    </Dialog>
  );
}
