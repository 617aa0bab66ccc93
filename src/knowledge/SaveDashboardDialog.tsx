import { useEffect, useId, useRef, useState } from 'react';
import { Dialog } from '../kit';

export interface SaveDashboardDialogProps {
  open: boolean;
  reportTitle: string;
  onSave: (v: { name: string; description: string }) => Promise<unknown>;
  onClose: () => void;
}

/** Names a report and saves it as a dashboard; it stays open while the save runs or fails. */
export function SaveDashboardDialog({
  open,
  reportTitle,
  onSave,
  onClose,
}: SaveDashboardDialogProps) {
  const [name, setName] = useState(reportTitle);
  const [description, setDescription] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);
  const nameId = useId();
  const descId = useId();

  useEffect(() => {
    if (!open) return;
    setName(reportTitle);
    setDescription('');
    setError(null);
  }, [open, reportTitle]);

  const close = () => {
    if (!saving) onClose();
  };

  const save = async () => {
    const trimmed = name.trim();
    if (!trimmed || saving) return;
    setSaving(true);
    setError(null);
    try {
      await onSave({ name: trimmed, description: description.trim() });
      setSaving(false);
      onClose();
    } catch (e) {
      setSaving(false);
      setError(e instanceof Error ? e.message : String(e));
    }
  };

  return (
    <Dialog
      open={open}
      onClose={close}
      title="Save as dashboard"
      initialFocus={nameRef}
      footer={
        <>
          <button type="button" className="btn btn--ghost" disabled={saving} onClick={close}>
            Cancel
          </button>
          <button
            type="button"
            className="btn btn--primary"
            disabled={saving || name.trim() === ''}
            onClick={() => void save()}
          >
            {saving ? 'Saving…' : 'Save'}
          </button>
        </>
      }
    >
      <label className="field-label" htmlFor={nameId}>
        Name
      </label>
      <input
        id={nameId}
        ref={nameRef}
        value={name}
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            void save();
          }
        }}
      />
      <label className="field-label" htmlFor={descId}>
        Description
      </label>
      <textarea
        id={descId}
        rows={3}
        value={description}
        onChange={(e) => setDescription(e.target.value)}
      />
      {error && (
        <p className="dialog__error" role="alert">
          {error}
        </p>
      )}
    </Dialog>
  );
}
