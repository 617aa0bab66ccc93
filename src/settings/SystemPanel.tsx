import type { SAPSystem } from '../api';
import { Icon, useMountedMenuPanel, type MenuTrigger } from '../kit';
import { makeDefaultSystem, toggleSystem } from './SystemMultiSelect';
import { authIconName, authLabel, systemLabel } from './systemNames';

export interface SystemPanelProps {
  systems: SAPSystem[];
  selectedIds: string[];
  onChange: (ids: string[]) => void;
  dropUp?: boolean;
  menu: Pick<MenuTrigger, 'close' | 'triggerRef' | 'wrapperRef'>;
}

/** The open system picker, mounted per opening. */
export function SystemPanel({ systems, selectedIds, onChange, dropUp, menu }: SystemPanelProps) {
  const popoverRef = useMountedMenuPanel(menu, {
    preferPlacement: dropUp ? 'up' : 'down',
    preferAlign: 'start',
  });
  const { close } = menu;
  const defaultId = selectedIds[0];
  return (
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
        The first attached system is the default target. Tool calls run on each system you attach.
      </p>
      <button type="button" className="btn" onClick={close}>
        Done
      </button>
    </div>
  );
}
