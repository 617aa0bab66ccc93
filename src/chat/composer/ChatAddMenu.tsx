import { Suspense, useCallback, useRef, useState } from 'react';
import type { Agent, ConnectorSummary, Skill } from '../../api';
import { ErrorBoundary, Icon } from '../../kit';
import { lazyPart, whenIdle } from '../../kit/lazyPart';

export interface ChatAddMenuProps {
  skills: Skill[];
  agents: Agent[];
  connectors?: ConnectorSummary[];
  selectedSkillIds?: string[];
  selectedAgentIds?: string[];
  selectedConnectorIds?: string[];
  onToggleSkill?: (id: string) => void;
  onToggleAgent?: (id: string) => void;
  onToggleConnector?: (id: string) => void;
  onAttachFile: () => void;
  disabled?: boolean;
  dropUp?: boolean;
}

// The open menu loads once the page is idle, or on hover or focus of its trigger.
const ChatAddPanel = lazyPart(() => import('./ChatAddPanel').then((m) => m.ChatAddPanel));
whenIdle(ChatAddPanel.preload);

/** The "+" menu: a file, and any number of skills, agents and connectors in one visit. */
export function ChatAddMenu(props: ChatAddMenuProps) {
  const { disabled } = props;
  const [open, setOpen] = useState(false);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const wrapperRef = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);

  return (
    <div className="addmenu" ref={wrapperRef}>
      <button
        ref={triggerRef}
        type="button"
        className="chip chip--icon"
        aria-label="Add to chat"
        title="Attach a file, skill, agent, or connector"
        aria-haspopup="dialog"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => setOpen((o) => !o)}
        onPointerEnter={ChatAddPanel.preload}
        onFocus={ChatAddPanel.preload}
      >
        <Icon name="plus" size={14} />
      </button>
      {open && (
        <ErrorBoundary label="Add to chat">
          <Suspense fallback={null}>
            <ChatAddPanel
              {...props}
              close={close}
              triggerRef={triggerRef}
              wrapperRef={wrapperRef}
            />
          </Suspense>
        </ErrorBoundary>
      )}
    </div>
  );
}
