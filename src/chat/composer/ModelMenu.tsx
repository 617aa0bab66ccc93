import type { KeyboardEvent } from 'react';
import { Icon, usePopoverMenu } from '../../kit';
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
  const { open, toggle, close, triggerRef, popoverRef, wrapperRef } = usePopoverMenu({
    preferPlacement,
    preferAlign: 'end',
  });

  const onKeyDown = (e: KeyboardEvent) => {
    const opts = [
      ...(popoverRef.current?.querySelectorAll<HTMLButtonElement>('[data-model-option]') ?? []),
    ];
    const current = opts.indexOf(document.activeElement as HTMLButtonElement);
    const next = nextOptionIndex(current, opts.length, e.key);
    if (next === null) return;
    e.preventDefault();
    opts[next]?.focus();
  };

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
      >
        <Icon name="model" size={14} />
        {triggerProvider && (
          <span className="chip__badge modelmenu__provider">{triggerProvider}</span>
        )}
        <span className="modelmenu__name">{triggerModel}</span>
        <Icon name="caret-down" size={12} />
      </button>
      {open && (
        <div
          ref={popoverRef}
          className="popover modelmenu__panel"
          role="listbox"
          aria-label="Chat model"
          onKeyDown={onKeyDown}
        >
          {groups.map((g) => (
            <div key={g.label} role="group" aria-label={g.label} className="modelmenu__group">
              <div className="modelmenu__heading" aria-hidden="true">
                {g.label}
              </div>
              {g.options.map((o) => {
                const on = o.value === value;
                return (
                  <button
                    key={o.value}
                    type="button"
                    role="option"
                    aria-selected={on}
                    data-model-option=""
                    className={`modelmenu__option${on ? ' is-on' : ''}`}
                    onClick={() => {
                      onChange(o.value);
                      close();
                    }}
                  >
                    <span>{o.label}</span>
                    {on && <Icon name="check" size={12} />}
                  </button>
                );
              })}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
