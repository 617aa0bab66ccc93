import type { SAPSystem } from '../api';
import { Icon, usePopoverMenu } from '../kit';
import { authIconName, authLabel, systemLabel } from './systemNames';

export interface SystemMultiSelectProps {
  systems: SAPSystem[];
  /** Ordered; the first is the default target. */
  selectedIds: string[];
  onChange: (ids: string[]) => void;
  disabled?: boolean;
  dropUp?: boolean;
}

/** Toggling removes an attached id (order kept) or appends a new one. */
export function toggleSystem(ids: string[], id: string): string[] {
  return ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id];
}

export function makeDefaultSystem(ids: string[], id: string): string[] {
  return [id, ...ids.filter((x) => x !== id)];
}

export function SystemMultiSelect({
  systems,
  selectedIds,
  onChange,
  disabled,
  dropUp,
}: SystemMultiSelectProps) {
  const { open, toggle, close, triggerRef, popoverRef, wrapperRef } = usePopoverMenu({
    preferPlacement: dropUp ? 'up' : 'down',
    preferAlign: 'start',
  });

  const n = selectedIds.length;
  const first = systems.find((s) => s.id === selectedIds[0]) ?? systems[0];
  const oneLabel = first ? systemLabel(first) : (selectedIds[0] ?? '');
  const summary = n === 0 ? 'no system' : n === 1 ? oneLabel : `${n} systems`;
  const spoken = n === 0 ? 'none' : n === 1 ? oneLabel : `${n} attached`;
  const defaultId = selectedIds[0];

  return (
    <div className="sysselect" ref={wrapperRef}>
      <button
        ref={triggerRef}
        type="button"
        className="sysselect__trigger"
        aria-label={`Attach SAP systems — ${spoken}`}
        aria-haspopup="dialog"
        aria-expanded={open}
        title="Attach SAP systems for tool-call routing. The first attached system is the default target."
        disabled={disabled}
        onClick={toggle}
      >
        <Icon name="system-on" size={14} />
        <span>{summary}</span>
        <Icon name="caret-down" size={12} />
      </button>
      {open && (
        <div
          ref={popoverRef}
          className="sysselect__panel"
          role="dialog"
          aria-label="Attach SAP systems"
        >
          <ul aria-label="SAP systems" className="sysselect__list">
            {systems.map((s) => {
              const label = systemLabel(s);
              const attached = selectedIds.includes(s.id);
              return (
                <li key={s.id} className="sysselect__row">
                  <label>
                    <input
                      type="checkbox"
                      checked={attached}
                      onChange={() => onChange(toggleSystem(selectedIds, s.id))}
                    />
                    <span>{label}</span>
                  </label>
                  <span title={authLabel(s)} className="sysselect__auth">
                    <Icon name={authIconName(s)} size={12} title={authLabel(s)} />
                  </span>
                  {attached && s.id === defaultId && (
                    // A plain span's aria-label is not exposed; the role gives the marker its name.
                    <span className="sysselect__default" role="img" aria-label="default target">
                      (default)
                    </span>
                  )}
                  {attached && s.id !== defaultId && (
                    <button
                      type="button"
                      className="sysselect__star"
                      aria-label={`Set ${label} as default`}
                      title={`Make ${label} the default target`}
                      onClick={() => onChange(makeDefaultSystem(selectedIds, s.id))}
                    >
                      ★
                    </button>
                  )}
                </li>
              );
            })}
          </ul>
          <p className="sysselect__hint">
            The first attached system is the default target. Tool calls run on each system you
            attach.
          </p>
          <button type="button" className="btn" onClick={close}>
            Done
          </button>
        </div>
      )}
    </div>
  );
}
