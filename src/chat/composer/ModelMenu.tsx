import { Icon, OnDemand, useMenuTrigger } from '../../kit';
import { ModelMenuPanel, preloadPanels } from './lazyParts';
import type { ModelMenuGroup } from '../view/modelMenu';

export type { ModelMenuGroup } from '../view/modelMenu';

export interface ModelMenuProps {
  value: string;
  groups: ModelMenuGroup[];
  triggerModel: string;
  triggerProvider?: string;
  onChange: (value: string) => void;
  disabled?: boolean;
  preferPlacement?: 'up' | 'down';
  ariaLabel?: string;
}

/** Focus movement inside the option list: no wrap, Home and End jump to the ends. */
export function nextOptionIndex(current: number, count: number, key: string): number | null {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowDown':
      return current < 0 ? 0 : Math.min(current + 1, count - 1);
    case 'ArrowUp':
      return current < 0 ? 0 : Math.max(current - 1, 0);
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

export function ModelMenu({
  value,
  groups,
  triggerModel,
  triggerProvider,
  onChange,
  disabled,
  preferPlacement = 'up',
  ariaLabel = 'Model',
}: ModelMenuProps) {
  const menu = useMenuTrigger();
  const { open, toggle, triggerRef, wrapperRef } = menu;

  return (
    <div className="modelmenu" ref={wrapperRef}>
      <button
        ref={triggerRef}
        type="button"
        className="chip modelmenu__trigger"
        aria-label={ariaLabel}
        aria-haspopup="listbox"
        aria-expanded={open}
        title="Model for this conversation — Default uses the active provider's model. Discover models in Settings."
        disabled={disabled}
        onClick={() => !disabled && toggle()}
        onPointerEnter={preloadPanels}
        onFocus={preloadPanels}
      >
        <Icon name="model" size={14} />
        {triggerProvider && (
          <span className="chip__badge modelmenu__provider">{triggerProvider}</span>
        )}
        <span className="modelmenu__name">{triggerModel}</span>
        <Icon name="caret-down" size={12} />
      </button>
      {open && (
        <OnDemand label="Chat model">
          <ModelMenuPanel
            value={value}
            groups={groups}
            onChange={onChange}
            preferPlacement={preferPlacement}
            menu={menu}
          />
        </OnDemand>
      )}
    </div>
  );
}
