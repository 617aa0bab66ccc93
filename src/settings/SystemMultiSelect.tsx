import type { SAPSystem } from '../api';
import { Icon, OnDemand, useMenuTrigger } from '../kit';
import { lazyPart, whenIdle } from '../kit/lazyPart';
import { systemLabel } from './systemNames';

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

// The open picker loads once the page is idle, or on hover or focus of its trigger.
const SystemPanel = lazyPart(() => import('./SystemPanel').then((m) => m.SystemPanel));
whenIdle(SystemPanel.preload);

export function SystemMultiSelect({
  systems,
  selectedIds,
  onChange,
  disabled,
  dropUp,
}: SystemMultiSelectProps) {
  const menu = useMenuTrigger();
  const { open, toggle, triggerRef, wrapperRef } = menu;

  const n = selectedIds.length;
  const first = systems.find((s) => s.id === selectedIds[0]) ?? systems[0];
  const oneLabel = first ? systemLabel(first) : (selectedIds[0] ?? '');
  const summary = n === 0 ? 'no system' : n === 1 ? oneLabel : `${n} systems`;
  const spoken = n === 0 ? 'none' : n === 1 ? oneLabel : `${n} attached`;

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
        onPointerEnter={SystemPanel.preload}
        onFocus={SystemPanel.preload}
      >
        <Icon name="system-on" size={14} />
        <span>{summary}</span>
        <Icon name="caret-down" size={12} />
      </button>
      {open && (
        <OnDemand label="Attach SAP systems">
          <SystemPanel
            systems={systems}
            selectedIds={selectedIds}
            onChange={onChange}
            dropUp={dropUp}
            menu={menu}
          />
        </OnDemand>
      )}
    </div>
  );
}
