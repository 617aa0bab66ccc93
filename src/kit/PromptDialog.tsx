import { useId, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { Dialog } from './Dialog';

export interface PromptDialogProps {
  open: boolean;
  title: string;
  message?: ReactNode;
  label: string;
  placeholder?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  initialValue?: string;
  onConfirm: (value: string) => void;
  onClose: () => void;
}

export function PromptDialog(props: PromptDialogProps) {
  if (!props.open) return null;
  // Mounted per opening, so each opening starts from `initialValue`.
  return <PromptBody {...props} />;
}

function PromptBody({
  open,
  title,
  message,
  label,
  placeholder,
  confirmLabel = 'Confirm',
  cancelLabel = 'Cancel',
  initialValue = '',
  onConfirm,
  onClose,
}: PromptDialogProps) {
  const [value, setValue] = useState(initialValue);
  const fieldRef = useRef<HTMLTextAreaElement>(null);
  const fieldId = useId();
  const messageId = useId();
  const trimmed = value.trim();
  // The overlay focuses the field; the caret belongs after the seeded text.
  useLayoutEffect(() => {
    const el = fieldRef.current;
    if (el) el.setSelectionRange(el.value.length, el.value.length);
  }, []);
  const confirm = () => {
    if (!trimmed) return;
    onConfirm(trimmed);
    onClose();
  };
  return (
    <Dialog
      open={open}
      onClose={onClose}
      title={title}
      className="prompt"
      describedBy={message ? messageId : undefined}
      initialFocus={fieldRef}
      footer={
        <>
          <button type="button" className="btn btn--ghost" onClick={onClose}>
            {cancelLabel}
          </button>
          <button type="button" className="btn btn--primary" disabled={!trimmed} onClick={confirm}>
            {confirmLabel}
          </button>
        </>
      }
    >
      {message && (
        <div id={messageId} className="prompt__message">
          {message}
        </div>
      )}
      <label htmlFor={fieldId} className="field-label">
        {label}
      </label>
      <textarea
        id={fieldId}
        ref={fieldRef}
        className="prompt__field"
        rows={4}
        value={value}
        placeholder={placeholder}
        onChange={(e) => setValue(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && (e.metaKey || e.ctrlKey)) {
            e.preventDefault();
            confirm();
          }
        }}
      />
    </Dialog>
  );
}
