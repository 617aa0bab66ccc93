import { Icon, OnDemand, useMenuTrigger } from '../../kit';
import { preloadPanels, RunOptionsPanel } from './lazyParts';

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
  const menu = useMenuTrigger();
  const { open, toggle, triggerRef, wrapperRef } = menu;
  const n = runOptionsCount(p.autoSkillEnabled, p.planMode, !!p.webSearch);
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
        onPointerEnter={preloadPanels}
        onFocus={preloadPanels}
      >
        <Icon name="settings" size={14} />
        {n > 0 && (
          <span className="chip__badge" aria-hidden="true">
            {n}
          </span>
        )}
      </button>
      {open && (
        <OnDemand label="Run options">
          <RunOptionsPanel {...p} menu={menu} />
        </OnDemand>
      )}
    </div>
  );
}
