import { useId } from 'react';
import { Icon, usePopoverMenu } from '../../kit';

export interface ChatComposerConfigProps {
  autoSkillEnabled: boolean;
  onToggleAutoSkill: (on: boolean) => void;
  planMode: boolean;
  onTogglePlanMode: (on: boolean) => void;
  webSearch?: boolean;
  onToggleWebSearch?: (on: boolean) => void;
  webSearchAvailable?: boolean;
  dropUp?: boolean;
}

export const runOptionsCount = (autoSkill: boolean, plan: boolean, web: boolean): number =>
  Number(autoSkill) + Number(plan) + Number(web);

/** The run-options chip: automatic skill selection, plan mode and web search. */
export function ChatComposerConfig(p: ChatComposerConfigProps) {
  const { open, toggle, triggerRef, popoverRef, wrapperRef } = usePopoverMenu({
    preferPlacement: p.dropUp ? 'up' : 'down',
    preferAlign: 'start',
  });
  const ids = useId();
  const n = runOptionsCount(p.autoSkillEnabled, p.planMode, !!p.webSearch);
  const rows = [
    {
      key: 'auto',
      label: 'Auto-select skill',
      desc: 'Pick a matching skill automatically when you send a message without one attached.',
      checked: p.autoSkillEnabled,
      onChange: p.onToggleAutoSkill,
      disabled: false,
    },
    {
      key: 'plan',
      label: 'Plan mode',
      desc: 'Research read-only and propose a plan for your approval before the assistant acts.',
      checked: p.planMode,
      onChange: p.onTogglePlanMode,
      disabled: false,
    },
    {
      key: 'web',
      label: 'Web search',
      desc: p.webSearchAvailable
        ? 'Let the assistant search the public web and cite sources for external facts.'
        : 'Configure a search provider in Settings to enable web search.',
      checked: !!p.webSearch,
      onChange: (on: boolean) => p.onToggleWebSearch?.(on),
      disabled: !p.webSearchAvailable,
    },
  ];
  return (
    <div className="runopts" ref={wrapperRef}>
      <button
        ref={triggerRef}
        type="button"
        className="chip"
        aria-label={n > 0 ? `Run options, ${n} active` : 'Run options'}
        title="Run options — Auto-select skill, Plan mode"
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={toggle}
      >
        <Icon name="settings" size={14} />
        {n > 0 && (
          <span className="chip__badge" aria-hidden="true">
            {n}
          </span>
        )}
      </button>
      {open && (
        <div
          ref={popoverRef}
          className="popover runopts__panel"
          role="dialog"
          aria-label="Run options"
        >
          {rows.map((r) => (
            <label key={r.key} className={`runopts__row${r.disabled ? ' is-disabled' : ''}`}>
              <input
                type="checkbox"
                checked={r.checked}
                disabled={r.disabled}
                aria-describedby={`${ids}-${r.key}`}
                onChange={(e) => r.onChange(e.target.checked)}
              />
              <span className="runopts__text">
                <span className="runopts__label">{r.label}</span>
                <span className="runopts__desc" id={`${ids}-${r.key}`}>
                  {r.desc}
                </span>
              </span>
            </label>
          ))}
        </div>
      )}
    </div>
  );
}
