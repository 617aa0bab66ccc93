import { useRef, useState, type RefObject } from 'react';
import type { Agent, Skill } from '../../api';
import { CatalogIcon, Icon, usePopoverPanel } from '../../kit';
import type { ChatAddMenuProps } from './ChatAddMenu';
import { connectorName, filterAgents, filterConnectors, filterSkills } from './menuRules';

export interface ChatAddPanelProps extends ChatAddMenuProps {
  close: () => void;
  triggerRef: RefObject<HTMLButtonElement | null>;
  wrapperRef: RefObject<HTMLDivElement | null>;
}

type Tab = 'skill' | 'agent' | 'connectors';
const TABS: { id: Tab; label: string; kind: string }[] = [
  { id: 'skill', label: 'Skills', kind: 'skills' },
  { id: 'agent', label: 'Agents', kind: 'agents' },
  { id: 'connectors', label: 'Connectors', kind: 'connectors' },
];

/** The open "+" menu, mounted per opening: each visit starts on Skills with no filter. */
export function ChatAddPanel(props: ChatAddPanelProps) {
  const { skills, agents, connectors = [], dropUp, close, triggerRef, wrapperRef } = props;
  const [tab, setTab] = useState<Tab>('skill');
  const [filter, setFilter] = useState('');
  const popoverRef = useRef<HTMLDivElement>(null);
  usePopoverPanel({
    open: true,
    onClose: close,
    triggerRef,
    popoverRef,
    wrapperRef,
    preferPlacement: dropUp ? 'up' : 'down',
    preferAlign: 'start',
  });
  const kind = TABS.find((t) => t.id === tab)!.kind;

  const catalogRows = (
    rows: (Skill | Agent)[],
    selected: string[] | undefined,
    onToggle: ((id: string) => void) | undefined,
  ) =>
    rows.length === 0 ? (
      <p className="addmenu__empty">No matches.</p>
    ) : (
      <div className="addmenu__list" role="listbox" aria-label={kind} aria-multiselectable="true">
        {rows.map((r) => {
          const on = (selected ?? []).includes(r.id);
          return (
            <button
              key={r.id}
              type="button"
              role="option"
              aria-selected={on}
              className={`addmenu__row${on ? ' is-on' : ''}`}
              onClick={() => onToggle?.(r.id)}
            >
              <CatalogIcon emoji={r.icon} />
              <span className="addmenu__text">
                <span className="addmenu__title">{r.title}</span>
                <span className="addmenu__desc">{r.description}</span>
              </span>
              {on && <Icon name="check" size={14} />}
            </button>
          );
        })}
      </div>
    );

  const connectorRows = () => {
    const rows = filterConnectors(connectors, filter);
    if (rows.length === 0) return <li className="addmenu__empty">No connectors configured.</li>;
    return rows.map((c) => {
      const on = (props.selectedConnectorIds ?? []).includes(c.id);
      return (
        <li key={c.id}>
          <button
            type="button"
            className={`addmenu__row${on ? ' is-on' : ''}`}
            aria-pressed={on}
            onClick={() => props.onToggleConnector?.(c.id)}
          >
            <Icon name="plug" size={14} />
            <span className="addmenu__text">
              <span className="addmenu__title">{connectorName(c)}</span>
              <span className="addmenu__desc">
                {c.kind}
                {c.type ? ` · ${c.type}` : ''}
              </span>
            </span>
            <span className="chip chip--status">
              {c.ready ? 'ready' : c.reason || 'not connected'}
            </span>
            {on && <Icon name="check" size={14} />}
          </button>
        </li>
      );
    });
  };

  return (
    <div ref={popoverRef} className="popover addmenu__panel" role="dialog" aria-label="Add to chat">
      <button
        type="button"
        className="addmenu__attach"
        onClick={() => {
          props.onAttachFile();
          close();
        }}
      >
        <Icon name="attach" size={14} /> Attach file…
      </button>
      <div className="addmenu__tabs" role="tablist" aria-label="Kind">
        {TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={tab === t.id}
            className={`addmenu__tab${tab === t.id ? ' is-on' : ''}`}
            onClick={() => setTab(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      <input
        className="addmenu__filter"
        type="text"
        placeholder={`Filter ${kind}…`}
        aria-label={`Filter ${kind}`}
        value={filter}
        onChange={(e) => setFilter(e.target.value)}
      />
      {tab === 'connectors' ? (
        <ul className="addmenu__list">{connectorRows()}</ul>
      ) : tab === 'skill' ? (
        catalogRows(filterSkills(skills, filter), props.selectedSkillIds, props.onToggleSkill)
      ) : (
        catalogRows(filterAgents(agents, filter), props.selectedAgentIds, props.onToggleAgent)
      )}
      <button type="button" className="btn addmenu__done" onClick={close}>
        Done
      </button>
    </div>
  );
}
